#pragma once

#include "base/bytes.h"
#include "base/xstring.h"
#include "platform/file_io.h"

// The one way for stored names to reach the disk, in extraction and in recovery. All of it works from folder
// descriptors and follows no link, and a name that is empty, "." or "..", or holds "/" or NUL, throws.
namespace velkarn::storage {

/// Threads may share one.
class OutputFolder {
public:
    /// The destination itself, which may be reached through links. What is missing of it is created.
    explicit OutputFolder(const xstring& path, unsigned mode = platform::kOrdinaryFolderMode);

    const xstring& path() const { return path_; }
    int descriptor() const { return folder_.get(); }
    xstring PathOf(const xstring& name) const;

    /// Nothing when the name is free.
    std::optional<platform::FileStatus> Find(const xstring& name) const;
    /// A private one. False when the name is taken.
    bool CreateFolder(const xstring& name) const;
    /// Throws for anything but a real folder.
    OutputFolder Enter(const xstring& name) const;
    /// Creates and enters, one after the other, the folders of a path that is joined by "/".
    OutputFolder EnterPath(const xstring& relative_path) const;
    /// Not for folders.
    void Remove(const xstring& name) const;
    void CreateLink(const xstring& name, const xstring& target, platform::Timestamp modified,
                    platform::Existing existing) const;
    void SetModeAndTime(unsigned mode, platform::Timestamp modified) const;

private:
    OutputFolder(platform::Descriptor folder, xstring path)
        : folder_(std::move(folder)), path_(std::move(path))
    {}

    platform::Descriptor folder_;
    xstring path_;
};

/// A private file under a temporary name. It is removed unless it is published.
class OutputFile {
public:
    /// `folder` must outlive it. `name` is only for messages.
    OutputFile(const OutputFolder& folder, const xstring& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Threads may write different parts at once.
    void WriteAt(std::uint64_t offset, ByteView bytes) const;
    /// The same, but pages of zeros stay holes. Needs SetSize.
    void WriteSparseAt(std::uint64_t offset, ByteView bytes) const;
    void SetSize(std::uint64_t size) const;
    /// Set-id bits are dropped.
    void SetModeAndTime(unsigned mode, platform::Timestamp modified) const;

    /// Gives it its name, in any folder of the same file system. What it replaces is never a folder, and goes
    /// only once the new contents are on disk.
    void Publish(const OutputFolder& folder, const xstring& name, platform::Existing existing);

private:
    const OutputFolder& folder_;
    xstring path_;
    std::string temporary_;
    platform::Descriptor file_;
};

} // namespace velkarn::storage
