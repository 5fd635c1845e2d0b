// The nine functions of the YubiKey library that the suite calls, answered from a state file.

#include "state.h"

#include <gcrypt.h>

using namespace test::stand_in;

namespace {

constexpr std::uint8_t kChallengeSlot1 = 0x30;
constexpr std::uint8_t kChallengeSlot2 = 0x38;

int last_error = 0;
bool initialised = false;
bool device_open = false;
State device;

/// Calls out of order end the test at once.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" {

int* _yk_errno_location()
{
    return &last_error;
}

const char* yk_strerror(int)
{
    return "stand-in error";
}

const char* yk_usb_strerror()
{
    return "stand-in USB error";
}

int yk_init()
{
    Require(!initialised);
    initialised = true;
    return gcry_check_version(nullptr) != nullptr;
}

int yk_release()
{
    Require(initialised && !device_open);
    initialised = false;
    return 1;
}

State* yk_open_first_key()
{
    Require(initialised && !device_open);
    device = LoadState();
    last_error = device.open_error;
    device_open = last_error == 0;
    return device_open ? &device : nullptr;
}

int yk_close_key(State* key)
{
    Require(device_open && key == &device);
    device_open = false;
    return 1;
}

int yk_get_serial(State* key, std::uint8_t, unsigned, unsigned* serial)
{
    *serial = key->serial;
    return 1;
}

int yk_challenge_response(State* key, std::uint8_t command, int, unsigned challenge_size,
                          std::uint8_t* challenge, unsigned response_size, std::uint8_t* response)
{
    Require((command == kChallengeSlot1 || command == kChallengeSlot2) && response_size >= kSecretSize);
    const int slot = command == kChallengeSlot1 ? 0 : 1;
    if (!key->programmed[slot]) {
        last_error = kTimeout;
        return 0;
    }
    ++key->challenges;
    SaveState(*key);
    const gcry_buffer_t parts[] = {{0, 0, kSecretSize, key->secrets[slot]},
                                   {0, 0, challenge_size, challenge}};
    return gcry_md_hash_buffers(GCRY_MD_SHA1, GCRY_MD_FLAG_HMAC, response, parts, 2) == 0;
}

} // extern "C"
