#include "base/system.h"

#include "base/check.h"
#include "base/error.h"
#include "base/format.h"
#include "base/path.h"
#include "platform/process.h"
#include "platform/xdg.h"

#include <variant>

namespace dori {
namespace {

std::vector<std::string> ToNative(const std::vector<xstring>& arguments)
{
    std::vector<std::string> native;
    for (const xstring& argument : arguments)
        native.push_back(argument.native());
    return native;
}

/// The opener hands the subject to a program and ends, or, on a desktop that it does not know, runs the
/// program until that ends. Either way it has found one when it has not failed by this time.
constexpr int kOpenerVerdictMs = 3000;

/// The opener's own exit codes.
constexpr int kOpenerFileMissing = 2;
constexpr int kOpenerFoundNoProgram = 3;

/// The opener at work on the subject, or why it could not be started.
std::variant<platform::Child, win_error> StartOpener(const xstring& subject)
{
    // The opener would take a leading dash for an option.
    if (subject.empty() || subject.starts_with(u'-'))
        return win_error(ErrorCode::InvalidName);
    const auto opener = platform::FindProgram("xdg-open");
    if (!opener)
        return win_error(ErrorCode::NoAssociation);
    auto started = platform::Child::spawn(*opener, {subject.native()}, {.quiet = true, .own_session = true});
    if (!started)
        return win_error::from_errno(started.error());
    return std::move(*started);
}

/// Nothing, or why the opener that ended with this status did not open the subject.
std::optional<win_error> OpenerFailure(int status)
{
    if (status == 0)
        return std::nullopt;
    if (status == kOpenerFileMissing)
        return win_error(ErrorCode::FileNotFound);
    return win_error(status == kOpenerFoundNoProgram ? ErrorCode::NoProgramForType : ErrorCode::OpenFailed);
}

/// Nothing, or why the desktop could not open the subject.
std::optional<win_error> OpenOnDesktop(const xstring& subject)
{
    auto started = StartOpener(subject);
    if (auto* failure = std::get_if<win_error>(&started))
        return std::move(*failure);
    const std::optional<int> status = std::get<platform::Child>(started).wait(kOpenerVerdictMs);
    return status ? OpenerFailure(*status) : std::nullopt;
}

} // namespace

bool RunProgram(const xstring& program, const std::vector<xstring>& arguments)
{
    return static_cast<bool>(platform::SpawnDetached(program.native(), ToNative(arguments)));
}

int RunProgramAndWait(const xstring& program, const std::vector<xstring>& arguments)
{
    return *Check(platform::Child::spawn(program.native(), ToNative(arguments)), u"RunProgram : ", program)
                .wait();
}

void EscapeUrl(xstring& url)
{
    constexpr std::u16string_view kEscaped = u"% <>[\\]^`{|}\"";
    xstring escaped;
    for (const char16_t unit : url)
        escaped +=
            kEscaped.find(unit) == kEscaped.npos ? xstring(1, unit) : Format(u"%%%02X", unsigned{unit});
    url = escaped;
}

bool OpenUrl(xstring url)
{
    EscapeUrl(url);
    return !OpenOnDesktop(url);
}

bool OpenDocument(const xstring& path)
{
    return !OpenOnDesktop(NormalPath(path));
}

void OpenDocumentOrThrow(const xstring& path, const xstring& prefix)
{
    if (std::optional<win_error> failure = OpenOnDesktop(NormalPath(path))) {
        failure->set_prefix(prefix);
        throw *failure;
    }
}

DesktopOpening::DesktopOpening(const xstring& path, const xstring& prefix)
    : started_(std::chrono::steady_clock::now())
{
    auto started = StartOpener(NormalPath(path));
    if (auto* failure = std::get_if<win_error>(&started)) {
        failure->set_prefix(prefix);
        throw *failure;
    }
    opener_ = std::make_unique<platform::Child>(std::move(std::get<platform::Child>(started)));
    prefix_ = prefix;
}

DesktopOpening::DesktopOpening(DesktopOpening&&) noexcept = default;
DesktopOpening::~DesktopOpening() = default;

bool DesktopOpening::Decided()
{
    if (!opener_)
        return true;
    if (const std::optional<int> status = opener_->wait(0)) {
        if ((failure_ = OpenerFailure(*status)))
            failure_->set_prefix(prefix_);
    } else if (std::chrono::steady_clock::now() - started_ < std::chrono::milliseconds(kOpenerVerdictMs)) {
        return false;
    }
    // One that is still busy lets it run on.
    opener_.reset();
    return true;
}

xstring GetProgramPath()
{
    return xstring::from_native(Check(platform::OwnExecutablePath(), u"GetProgramPath"));
}

bool IsSystemAccount()
{
    return platform::IsServiceAccount();
}

ProgramVersion GetProgramVersion()
{
    return {VELKARN_VERSION};
}

xstring FormatVersion(const ProgramVersion& version)
{
    if (version.revision != 0)
        return Format(u"%u.%u.%u%c", version.major, version.minor, version.build,
                      u'a' + version.revision - 1);
    if (version.build != 0)
        return Format(u"%u.%u.%u", version.major, version.minor, version.build);
    return Format(u"%u.%u", version.major, version.minor);
}

} // namespace dori
