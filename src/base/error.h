#pragma once

#include "base/format.h"

#include <exception>
#include <memory>

namespace dori {

enum class ErrorKind { System = 1, Application = 2, UserAbort = 3, Product = 4 };

/// The base of everything that the suite throws.
class generic_error : public std::exception {
public:
    ErrorKind kind() const noexcept { return kind_; }
    /// The user cancelled, which is never reported.
    bool is_user_abort() const noexcept { return kind_ == ErrorKind::UserAbort; }
    xstring message() const;
    const char* what() const noexcept override { return narrow_.c_str(); }

    virtual std::unique_ptr<generic_error> clone() const;
    /// Puts a line before the text.
    virtual void add_prefix(const xstring& prefix);
    /// Like `add_prefix`, but a `win_error` drops its earlier prefix.
    virtual void set_prefix(const xstring& prefix) { add_prefix(prefix); }

protected:
    generic_error(ErrorKind kind, xstring message);
    void set_message(xstring message);

private:
    ErrorKind kind_;
    xstring message_;
    std::string narrow_;
};

/// The numbers by which callers tell failed system calls apart. An `errno` that has none is `Other` plus its
/// own number.
enum class ErrorCode : std::uint32_t {
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    NotEnoughMemory = 8,
    InvalidAccess = 12,
    InvalidData = 13,
    NotSameDevice = 17,
    WriteProtect = 19,
    SharingViolation = 32,
    HandleEof = 38,
    HandleDiskFull = 39,
    NotSupported = 50,
    FileExists = 80,
    CannotMake = 82,
    InvalidParameter = 87,
    BrokenPipe = 109,
    DiskFull = 112,
    InvalidName = 123,
    DirNotEmpty = 145,
    BadPathname = 161,
    MaxThreadsReached = 164,
    Busy = 170,
    AlreadyExists = 183,
    FilenameTooLong = 206,
    FileTooLarge = 223,
    IoDevice = 1117,
    NoAssociation = 1155,    ///< The desktop has no program that opens files.
    NoProgramForType = 1156, ///< The desktop has no program for this kind of file.
    OpenFailed = 1157,       ///< The desktop found a program, which could not open the file.
    Timeout = 1460,
    CantResolveFilename = 1921,
    AddressInUse = 10048,
    AddressNotAvailable = 10049,
    ConnectionAborted = 10053,
    ConnectionReset = 10054,
    NotConnected = 10057,
    ConnectionRefused = 10061,
    Other = 0x20000000,
    NotImplemented = 0x80004001,
    InvalidArgument = 0x80070057,
};

/// Only a share conflict (platform::kShareConflict) gives `SharingViolation`; EAGAIN, which is how a limit
/// on threads or processes answers, gives `MaxThreadsReached`.
ErrorCode ErrorCodeOf(int errno_value);

/// A failed system call: the prefix, a line feed and the system's text.
class win_error : public generic_error {
public:
    explicit win_error(ErrorCode code, const xstring& prefix = {});
    static win_error from_errno(int errno_value, const xstring& prefix = {});

    ErrorCode code() const noexcept { return code_; }
    std::unique_ptr<generic_error> clone() const override;
    void set_prefix(const xstring& prefix) override;

private:
    win_error(ErrorCode code, xstring system_text, const xstring& prefix);

    ErrorCode code_;
    xstring system_text_;
};

/// A failure that the code describes itself. A text without arguments is taken as it stands.
class app_error : public generic_error {
public:
    explicit app_error(xstring text) : generic_error(ErrorKind::Application, std::move(text)) {}
    template <typename First, typename... Rest>
    app_error(const xstring& pattern, const First& first, const Rest&... rest)
        : app_error(Format(pattern, first, rest...))
    {}

    std::unique_ptr<generic_error> clone() const override;
};

class user_abort : public generic_error {
public:
    user_abort();

    std::unique_ptr<generic_error> clone() const override;
    void add_prefix(const xstring&) override {}
};

/// The text for the user of any exception, the standard library's included.
xstring ErrorText(const std::exception& error);
bool IsUserAbort(const std::exception& error);

} // namespace dori
