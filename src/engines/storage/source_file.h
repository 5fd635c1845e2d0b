#pragma once

#include "engines/storage/add_plan.h"

#include <unordered_set>

namespace velkarn::storage {

/// The file of one job, open for reading. Any number of threads may read its frames.
class SourceFile {
public:
    /// Brings the job and its node up to date with the file as it is now, holes included.
    SourceFile(AddJob& job, std::size_t block_size);

    /// Replaces what `plain` holds. Throws when the file has become too short.
    void ReadFrame(std::size_t index, Block& plain) const;
    /// Since it was opened.
    bool HasChanged() const;

private:
    const StoredSource& source_;
    const Content& content_;
    platform::Descriptor file_;
};

/// How hard to compress each file, as the settings say.
class CompressionPolicy {
public:
    CompressionPolicy();

    std::uint32_t LevelFor(const xstring& name) const;

private:
    std::uint32_t level_;
    /// In lower case, which is how extensions compare: they ignore the case of ASCII letters only.
    std::unordered_set<std::u16string> stored_extensions_;
};

} // namespace velkarn::storage
