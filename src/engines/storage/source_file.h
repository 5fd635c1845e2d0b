#pragma once

#include "engines/storage/add_plan.h"
#include "platform/beneath.h"

#include <unordered_set>

namespace velkarn::storage {

/// Opens the folders that hold the files of jobs, through what the walk saw. The last one stays open, since
/// jobs come folder by folder.
class SourceFolders {
public:
    /// Throws STORAGE.ERR_SOURCE_CHANGED when another folder, or a link, has taken its place.
    int Open(const AddJob& job);

private:
    std::shared_ptr<const WalkedFolder> walked_;
    platform::Descriptor folder_;
};

/// Opens a folder below an open top through no link, and requires it to be the one that was seen there. An
/// empty path is the top itself.
platform::Descriptor OpenSeenFolder(int top, const std::string& relative, const platform::FileId& seen,
                                    const xstring& path, platform::FolderUse use = platform::FolderUse::List);

/// Throws STORAGE.ERR_SOURCE_CHANGED for a failure that says that something else has taken a name.
void ThrowIfReplaced(int error, const xstring& path);

/// The file of one job, open for reading. Any number of threads may read its frames.
class SourceFile {
public:
    /// Opens the file in the folder that the walk found it in, and brings the job and its node up to date
    /// with it, holes included. Throws STORAGE.ERR_SOURCE_CHANGED when it is not the file that was found.
    SourceFile(AddJob& job, SourceFolders& folders, std::size_t block_size);

    /// Appends to `plain`. Throws when the file has become too short, and leaves `plain` longer by what
    /// was read.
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
