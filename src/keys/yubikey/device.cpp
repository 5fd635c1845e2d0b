#include "keys/yubikey/device.h"

#include "base/error.h"
#include "platform/shared_library.h"
#include "suite/catalogue.h"
#include "suite/folders.h"

#include <functional>
#include <mutex>

namespace velkarn::yubikey {
namespace {

constexpr const char* kLibraryFolder = "Yubikey32/";
constexpr const char* kLibraryName = "libykpers-1.so.1";

constexpr std::uint8_t kChallengeSlot1 = 0x30;
constexpr std::uint8_t kChallengeSlot2 = 0x38;
constexpr int kMayBlock = 1;
constexpr std::size_t kResponseBufferSize = 64;

enum LibraryErrno { kUsbError = 1, kTimeoutError = 4, kNoKeyError = 5, kMoreThanOneError = 13 };

struct Device;

struct Library {
    int* (*errno_location)();
    const char* (*strerror)(int);
    const char* (*usb_strerror)();
    int (*init)();
    int (*release)();
    Device* (*open_first_key)();
    int (*close_key)(Device*);
    int (*get_serial)(Device*, std::uint8_t slot, unsigned flags, unsigned* serial);
    int (*challenge_response)(Device*, std::uint8_t command, int may_block, unsigned challenge_size,
                              const std::uint8_t* challenge, unsigned response_size, std::uint8_t* response);
};

// The library keeps one USB context for the process, so operations take turns.
std::recursive_mutex device_mutex;
std::optional<Library> library;
xstring library_error_text;
xstring failure_text;

xstring LibraryText(const char* text)
{
    return text ? xstring(text) : xstring();
}

YubikeyCode MapYubikeyError()
{
    library_error_text.clear();
    switch (const int error = *library->errno_location()) {
    case kTimeoutError: return YubikeyCode::Timeout;
    case kNoKeyError: return YubikeyCode::NoDevice;
    case kMoreThanOneError: return YubikeyCode::MoreThanOne;
    default:
        library_error_text =
            LibraryText(error == kUsbError ? library->usb_strerror() : library->strerror(error));
        return YubikeyCode::LibraryError;
    }
}

/// Opens the first key around one operation, which tells whether it succeeded.
YubikeyCode WithDevice(const std::function<bool(Device*)>& operation)
{
    const std::scoped_lock lock(device_mutex);
    if (const YubikeyCode code = LoadYubikeyLibraries(); code != YubikeyCode::Ok)
        return code;
    if (!library->init())
        return MapYubikeyError();
    Device* device = library->open_first_key();
    const YubikeyCode code = device && operation(device) ? YubikeyCode::Ok : MapYubikeyError();
    if (device)
        library->close_key(device);
    library->release();
    return code;
}

} // namespace

YubikeyCode LoadYubikeyLibraries()
{
    const std::scoped_lock lock(device_mutex);
    if (library)
        return YubikeyCode::Ok;

    auto module = platform::SharedLibrary::load((GetProgramDir() + kLibraryFolder + kLibraryName).native());
    if (!module)
        module = platform::SharedLibrary::load(kLibraryName);
    if (!module)
        return YubikeyCode::NoLibrary;

    Library found{};
    const bool complete =
        module->bind("_yk_errno_location", found.errno_location) &&
        module->bind("yk_strerror", found.strerror) && module->bind("yk_usb_strerror", found.usb_strerror) &&
        module->bind("yk_init", found.init) && module->bind("yk_release", found.release) &&
        module->bind("yk_open_first_key", found.open_first_key) &&
        module->bind("yk_close_key", found.close_key) && module->bind("yk_get_serial", found.get_serial) &&
        module->bind("yk_challenge_response", found.challenge_response);
    if (!complete)
        return YubikeyCode::NoFunction;
    library = found;
    return YubikeyCode::Ok;
}

YubikeyCode YubikeyPresent()
{
    return WithDevice([](Device*) { return true; });
}

YubikeySerial YubikeyGetSerial()
{
    unsigned number = 0;
    const YubikeyCode code =
        WithDevice([&](Device* device) { return library->get_serial(device, 0, 0, &number); });
    return {code, code == YubikeyCode::Ok ? number : 0};
}

YubikeyResponse YubikeyChallengeResponse(const YubikeyChallenge& challenge, int slot)
{
    if (slot != 1 && slot != 2)
        return {YubikeyCode::InvalidArgument};
    SecretBytes response(kResponseBufferSize);
    const YubikeyCode code = WithDevice([&](Device* device) {
        return library->challenge_response(device, slot == 1 ? kChallengeSlot1 : kChallengeSlot2, kMayBlock,
                                           kYubikeyChallengeSize, challenge.data(), kResponseBufferSize,
                                           response.data());
    });
    response.resize(code == YubikeyCode::Ok ? kYubikeyResponseSize : 0);
    return {code, std::move(response)};
}

YubikeyResponse YubikeyPromptCallback(const YubikeyChallenge& challenge)
{
    YubikeyResponse response = YubikeyChallengeResponse(challenge, 2);
    return response.code == YubikeyCode::Timeout ? YubikeyChallengeResponse(challenge, 1)
                                                 : std::move(response);
}

xstring YubikeyErrorText(YubikeyCode code)
{
    const std::scoped_lock lock(device_mutex);
    switch (code) {
    case YubikeyCode::Ok: return "Unexpected error code YUBIKEY_RETCODE_OK";
    case YubikeyCode::NoDevice: return LookupMessage("KM.YKERR_NO_DEVICE");
    case YubikeyCode::MoreThanOne: return LookupMessage("KM.YKERR_MORE_THAN_ONE");
    case YubikeyCode::Timeout: return LookupMessage("KM.YKERR_TIMEOUT");
    case YubikeyCode::NoLibrary: return LookupMessage("KM.YKERR_NO_DLL");
    case YubikeyCode::NoFunction: return LookupMessage("KM.YKERR_NO_FUNCTION");
    case YubikeyCode::InvalidArgument: return "Yubikey DLL interface: Invalid argument.";
    case YubikeyCode::NotProgrammed: return LookupMessage("KM.YKERR_NOT_PROGRAMMED");
    case YubikeyCode::WrongKey: return LookupMessage("KM.YKERR_WRONG_KEY");
    case YubikeyCode::GenericFailure: return LookupMessage("KM.YKERR_GENERIC_FAILURE") + "\n" + failure_text;
    case YubikeyCode::LibraryError:
        return LookupMessage("KM.YKERR_YUBIKEY_ERROR") + "\n" + library_error_text;
    }
    return "Yubikey DLL returned unknown error.";
}

void ThrowYubikeyError(YubikeyCode code)
{
    if (code != YubikeyCode::Ok)
        throw app_error(YubikeyErrorText(code));
}

YubikeyCode ReportYubikeyFailure(const xstring& detail)
{
    const std::scoped_lock lock(device_mutex);
    failure_text = detail;
    return YubikeyCode::GenericFailure;
}

} // namespace velkarn::yubikey
