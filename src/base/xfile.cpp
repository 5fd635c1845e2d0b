#include "base/xfile.h"

#include "base/check.h"
#include "base/error.h"
#include "base/path.h"
#include "platform/file_io.h"
#include "platform/share_lock.h"

namespace dori {
namespace {

constexpr std::u16string_view kOpen = u"xfile::open : ";
constexpr std::u16string_view kRead = u"xfile::read : ";
constexpr std::u16string_view kWrite = u"xfile::write : ";
constexpr std::u16string_view kSeek = u"xfile::seek : ";

} // namespace

xfile::xfile(const xstring& name, Access access, Disposition disposition, Share share, unsigned mode,
             Links links)
{
    open(name, access, disposition, share, mode, links);
}

xfile& xfile::operator=(xfile&& other) noexcept
{
    xfile previous(std::move(other));
    std::swap(handle_, previous.handle_);
    std::swap(name_, previous.name_);
    return *this;
}

xfile::~xfile()
{
    if (is_open())
        platform::UnlockShare(descriptor());
}

void xfile::open(const xstring& name, Access access, Disposition disposition, Share share, unsigned mode,
                 Links links)
{
    if (name.empty())
        throw win_error(ErrorCode::InvalidArgument, kOpen);
    if (is_open())
        throw win_error(ErrorCode::AccessDenied, kOpen);
    name_ = NormalPath(name);
    handle_ =
        Check(platform::OpenFile(name_.native(), {access, disposition, share, links, mode}), kOpen, name_);
}

void xfile::attach(platform::Descriptor handle, const xstring& path)
{
    close();
    name_ = NormalPath(path);
    handle_ = std::move(handle);
}

void xfile::close()
{
    if (!is_open())
        return;
    platform::UnlockShare(descriptor());
    Check(handle_.close(), u"xfile::close : ", name_);
}

void xfile::read(void* buffer, std::size_t count)
{
    if (read_some(buffer, count) < count)
        throw win_error(ErrorCode::HandleEof, kRead + name_);
}

std::size_t xfile::read_some(void* buffer, std::size_t count)
{
    return Check(platform::Read(descriptor(), buffer, count), kRead, name_);
}

void xfile::write(const void* data, std::size_t count)
{
    Check(platform::Write(descriptor(), data, count), kWrite, name_);
}

void xfile::read_at(std::uint64_t offset, void* buffer, std::size_t count) const
{
    if (read_some_at(offset, buffer, count) < count)
        throw win_error(ErrorCode::HandleEof, kRead + name_);
}

std::size_t xfile::read_some_at(std::uint64_t offset, void* buffer, std::size_t count) const
{
    return Check(platform::ReadAt(descriptor(), buffer, count, offset), kRead, name_);
}

void xfile::write_at(std::uint64_t offset, ByteView data)
{
    Check(platform::WriteAt(descriptor(), data.data(), data.size(), offset), kWrite, name_);
}

std::uint64_t xfile::seek(std::int64_t distance, SeekOrigin origin)
{
    return Check(platform::Seek(descriptor(), distance, origin), kSeek, name_);
}

std::uint64_t xfile::position() const
{
    return Check(platform::Seek(descriptor(), 0, SeekOrigin::Current), kSeek, name_);
}

std::uint64_t xfile::size() const
{
    return Check(platform::Stat(descriptor()), u"xfile::size : ", name_).size;
}

FileStatus xfile::status() const
{
    return Check(platform::Stat(descriptor()), u"xfile::status : ", name_);
}

void xfile::set_eof()
{
    set_size(position());
}

void xfile::set_size(std::uint64_t size)
{
    Check(platform::Truncate(descriptor(), size), u"xfile::set_eof : ", name_);
}

void xfile::flush()
{
    Check(platform::Sync(descriptor()), u"xfile::flush : ", name_);
}

void xfile::delete_file(const xstring& path)
{
    Check(platform::RemoveFile(NormalPath(path).native()), u"xfile::delete_file : ", path);
}

} // namespace dori
