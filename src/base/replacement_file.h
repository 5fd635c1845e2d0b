#pragma once

#include "base/temp_files.h"

namespace dori {

/// Creates or replaces a file through a temporary sibling, so that a crash or a full disk leaves either the
/// old contents or the new. Without commit() the sibling is removed and nothing has changed.
///
/// A link at `path` is followed, and stays. The new file keeps the permissions of the one that it replaces,
/// as far as `mode` allows: kPrivateFileMode also tightens an existing file. The sibling's name marks it as
/// ours and as this run's (MakeOwnTemporaryName), so that whoever finds it after a crash knows what it is.
class ReplacementFile {
public:
    explicit ReplacementFile(const xstring& path, unsigned mode = kOrdinaryFileMode,
                             TemporaryContents contents = TemporaryContents::Plaintext);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    /// The sibling, open for reading and writing, and shared for reading. It stays open after a commit, under
    /// its new name, and may then be moved out.
    xfile& file() { return file_; }
    const xstring& temporary_path() const { return temporary_; }

    /// Syncs the sibling, renames it over the file and syncs the folder.
    void commit();
    /// The same, but fails if the name is taken.
    void commit_new();

private:
    void publish(const xstring& name, bool replace);

    xstring path_;
    xstring target_; ///< Where the links at the path lead.
    xstring temporary_;
    xfile file_;
    bool committed_ = false;
};

} // namespace dori
