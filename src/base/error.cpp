#include "base/error.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace dori {
namespace {

struct Translation {
    int errno_value;
    ErrorCode code;
};

/// Searched from the top in both directions.
constexpr Translation kTranslations[] = {
    {ENOENT, ErrorCode::FileNotFound},
    {ENOENT, ErrorCode::PathNotFound},
    {ENOTDIR, ErrorCode::PathNotFound},
    {EMFILE, ErrorCode::TooManyOpenFiles},
    {ENFILE, ErrorCode::TooManyOpenFiles},
    {EACCES, ErrorCode::AccessDenied},
    {EPERM, ErrorCode::AccessDenied},
    {EISDIR, ErrorCode::AccessDenied},
    {EBADF, ErrorCode::InvalidHandle},
    {ENOMEM, ErrorCode::NotEnoughMemory},
    {EXDEV, ErrorCode::NotSameDevice},
    {EROFS, ErrorCode::WriteProtect},
    {ETXTBSY, ErrorCode::SharingViolation},
    {EAGAIN, ErrorCode::MaxThreadsReached},
    {ENOTSUP, ErrorCode::NotSupported},
    {EEXIST, ErrorCode::FileExists},
    {EEXIST, ErrorCode::AlreadyExists},
    {EINVAL, ErrorCode::InvalidParameter},
    {EINVAL, ErrorCode::InvalidArgument},
    {EPIPE, ErrorCode::BrokenPipe},
    {ENOSPC, ErrorCode::DiskFull},
    {ENOSPC, ErrorCode::HandleDiskFull},
    {EDQUOT, ErrorCode::DiskFull},
    {ENOTEMPTY, ErrorCode::DirNotEmpty},
    {ENXIO, ErrorCode::BadPathname},
    {EBUSY, ErrorCode::Busy},
    {ENAMETOOLONG, ErrorCode::FilenameTooLong},
    {EFBIG, ErrorCode::FileTooLarge},
    {EIO, ErrorCode::IoDevice},
    {ETIMEDOUT, ErrorCode::Timeout},
    {ELOOP, ErrorCode::CantResolveFilename},
    {EADDRINUSE, ErrorCode::AddressInUse},
    {EADDRNOTAVAIL, ErrorCode::AddressNotAvailable},
    {ECONNABORTED, ErrorCode::ConnectionAborted},
    {ECONNRESET, ErrorCode::ConnectionReset},
    {ENOTCONN, ErrorCode::NotConnected},
    {ECONNREFUSED, ErrorCode::ConnectionRefused},
    {ENOSYS, ErrorCode::NotImplemented},
};

/// Conditions that the system has no words for, or none that would help the user.
const char16_t* OwnText(ErrorCode code)
{
    switch (code) {
    case ErrorCode::SharingViolation: return u"The file is in use by another program";
    case ErrorCode::HandleEof: return u"The file ends unexpectedly";
    case ErrorCode::InvalidAccess: return u"The file is not open for this kind of access";
    case ErrorCode::CannotMake: return u"A file of that name is in the way of the folder";
    case ErrorCode::InvalidData: return u"The data is invalid";
    case ErrorCode::InvalidName: return u"The file name is not valid";
    case ErrorCode::BadPathname: return u"The path does not name a regular file or folder";
    case ErrorCode::NoAssociation: return u"This desktop has no program that opens files (xdg-open)";
    case ErrorCode::NoProgramForType: return u"The desktop has no program for this kind of file";
    case ErrorCode::OpenFailed: return u"The desktop's program for this kind of file could not open it";
    case ErrorCode::MaxThreadsReached:
        return u"The system can start no further thread or process now. Close some programs and try again";
    default: return nullptr;
    }
}

xstring ErrnoText(int errno_value)
{
    char buffer[256];
    return strerror_r(errno_value, buffer, sizeof buffer);
}

xstring SystemText(ErrorCode code)
{
    if (const char16_t* text = OwnText(code))
        return text;
    for (const Translation& translation : kTranslations)
        if (translation.code == code)
            return ErrnoText(translation.errno_value);
    return Format(u"Unknown system error %u", code);
}

xstring Prefixed(const xstring& prefix, const xstring& text)
{
    return prefix.empty() ? text : prefix + u'\n' + text;
}

} // namespace

generic_error::generic_error(ErrorKind kind, xstring message) : kind_(kind)
{
    set_message(std::move(message));
}

void generic_error::set_message(xstring message)
{
    message_ = std::move(message);
    narrow_ = this->message().native();
}

xstring generic_error::message() const
{
    return message_.empty() ? xstring(u"Invalid or unknown message.") : message_;
}

std::unique_ptr<generic_error> generic_error::clone() const
{
    return std::make_unique<generic_error>(*this);
}

void generic_error::add_prefix(const xstring& prefix)
{
    set_message(Prefixed(prefix, message()));
}

ErrorCode ErrorCodeOf(int errno_value)
{
    for (const Translation& translation : kTranslations)
        if (translation.errno_value == errno_value)
            return translation.code;
    return static_cast<ErrorCode>(static_cast<int>(ErrorCode::Other) + errno_value);
}

win_error::win_error(ErrorCode code, xstring system_text, const xstring& prefix)
    : generic_error(ErrorKind::System, Prefixed(prefix, system_text)), code_(code),
      system_text_(std::move(system_text))
{}

win_error::win_error(ErrorCode code, const xstring& prefix) : win_error(code, SystemText(code), prefix) {}

win_error win_error::from_errno(int errno_value, const xstring& prefix)
{
    const ErrorCode code = ErrorCodeOf(errno_value);
    return {code, OwnText(code) ? SystemText(code) : ErrnoText(errno_value), prefix};
}

std::unique_ptr<generic_error> win_error::clone() const
{
    return std::make_unique<win_error>(*this);
}

void win_error::set_prefix(const xstring& prefix)
{
    set_message(Prefixed(prefix, system_text_));
}

std::unique_ptr<generic_error> app_error::clone() const
{
    return std::make_unique<app_error>(*this);
}

user_abort::user_abort() : generic_error(ErrorKind::UserAbort, u"User-requested abort.") {}

std::unique_ptr<generic_error> user_abort::clone() const
{
    return std::make_unique<user_abort>(*this);
}

xstring ErrorText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const generic_error*>(&error))
        return own->message();
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return SystemText(ErrorCode::NotEnoughMemory);
    // Such as a thread of the standard library that the system would not start: our words for its code.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error);
        system && (system->code().category() == std::generic_category() ||
                   system->code().category() == std::system_category()))
        return win_error::from_errno(system->code().value()).message();
    return error.what();
}

bool IsUserAbort(const std::exception& error)
{
    const auto* own = dynamic_cast<const generic_error*>(&error);
    return own && own->is_user_abort();
}

} // namespace dori
