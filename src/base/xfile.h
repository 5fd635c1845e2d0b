#pragma once

#include "base/bytes.h"
#include "base/xstring.h"
#include "platform/descriptor.h"
#include "platform/file_types.h"

namespace dori {

using platform::Access;
using platform::Disposition;
using platform::FileStatus;
using platform::kOrdinaryFileMode;
using platform::kPrivateFileMode;
using platform::Links;
using platform::SeekOrigin;
using platform::Share;

/// An open regular file. Reads and writes are all or nothing; every failure is a win_error that names the
/// file.
class xfile {
public:
    xfile() = default;
    xfile(const xstring& name, Access access, Disposition disposition, Share share,
          unsigned mode = kOrdinaryFileMode, Links links = Links::Follow);
    xfile(xfile&&) noexcept = default;
    xfile& operator=(xfile&& other) noexcept;
    ~xfile();

    /// `mode` is for a file that this call creates. A clash of share modes is error 32 and leaves the
    /// contents alone.
    void open(const xstring& name, Access access, Disposition disposition, Share share,
              unsigned mode = kOrdinaryFileMode, Links links = Links::Follow);
    /// Takes over a file that was opened elsewhere.
    void attach(platform::Descriptor handle, const xstring& path);
    void close();

    bool is_open() const { return static_cast<bool>(handle_); }
    const xstring& get_name() const { return name_; }
    /// For the calls of platform/file_io.h.
    int descriptor() const { return handle_.get(); }

    /// Too few bytes left is error 38.
    void read(void* buffer, std::size_t count);
    /// Fewer bytes than asked for means the end of the file.
    std::size_t read_some(void* buffer, std::size_t count);
    void write(const void* data, std::size_t count);
    void write(ByteView data) { write(data.data(), data.size()); }

    /// These leave the position alone, and several threads may call them at once.
    void read_at(std::uint64_t offset, void* buffer, std::size_t count) const;
    std::size_t read_some_at(std::uint64_t offset, void* buffer, std::size_t count) const;
    void write_at(std::uint64_t offset, ByteView data);

    std::uint64_t seek(std::int64_t distance, SeekOrigin origin = SeekOrigin::Begin);
    std::uint64_t position() const;
    std::uint64_t size() const;
    FileStatus status() const;
    /// Cuts or extends the file at the current position.
    void set_eof();
    void set_size(std::uint64_t size);
    /// Returns once the contents are on disk.
    void flush();

    /// Unlinks anything but a folder; never the target of a link.
    static void delete_file(const xstring& path);
    /// Renames a file or a folder and never replaces. Across mounts a file or a link is copied, synced and
    /// deleted.
    static void move_file(const xstring& new_name, const xstring& existing_name);

private:
    friend class ReplacementFile;

    platform::Descriptor handle_;
    xstring name_;
};

} // namespace dori
