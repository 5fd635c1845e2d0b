#pragma once

#include "base/xfile.h"

#include <functional>

namespace velkarn::uploader {

/// The file on its way to a service. It stays open, and closed to the suite's writers, until this object
/// goes.
class UploadSource {
public:
    /// Called on the reading thread with each new whole percentage.
    using Progress = std::function<void(int)>;

    UploadSource(const xstring& path, Progress progress);

    /// The file's name as valid Unicode.
    xstring remote_name() const;
    std::uint64_t size() const { return opened_.size; }
    /// Throws "File is too large." for a file above the limit.
    void require_at_most(std::uint64_t limit) const;

    /// The next bytes; 0 at the end.
    std::size_t read(MutableBytes buffer);

    /// Deletes the local file, provided that all of it was read and that its name has not since been given to
    /// a newer backup.
    void delete_uploaded();

private:
    xstring path_;
    xfile file_;
    FileStatus opened_;
    Progress progress_;
    std::uint64_t sent_ = 0;
    int percent_ = 0;
};

} // namespace velkarn::uploader
