#pragma once

#include <cstdint>
#include <string>

namespace test {

/// A YubiKey behind a stand-in for its library. It starts unplugged, and is unplugged when the object goes.
class StandInYubikey {
public:
    StandInYubikey() { Unplug(); }
    ~StandInYubikey() { Unplug(); }

    /// Only `slot` is programmed; the other one times out.
    void Plug(const std::string& secret, int slot = 2, std::uint32_t serial = 1234567);
    void Unplug();
    /// Opening the key fails with one of the library's error numbers (stand_in/state.h).
    void Fail(int error);
    /// How many were answered since the key was plugged in.
    int challenges() const;

    /// For Launch::environment: makes a started program load the stand-in.
    static std::string Environment();
};

/// Twenty bytes, the same for the same seed.
std::string YubikeySecret(unsigned seed = 1);
/// A line of a personalization log, with its end.
std::string YubikeyLogLine(const std::string& secret, int slot = 2);

} // namespace test
