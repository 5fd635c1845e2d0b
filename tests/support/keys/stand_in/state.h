#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

/// The stand-in device is a file in the test's home folder, so child processes see the same one.
namespace test::stand_in {

inline constexpr int kUsbError = 1;
inline constexpr int kTimeout = 4;
inline constexpr int kNoKey = 5;
inline constexpr int kMoreThanOne = 13;

inline constexpr std::size_t kSecretSize = 20;

struct State {
    int open_error = kNoKey;
    std::uint32_t serial = 0;
    bool programmed[2] = {};
    char secrets[2][kSecretSize] = {};
    int challenges = 0;
};

inline std::string StatePath()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.stand-in-yubikey";
}

inline State LoadState()
{
    State state;
    std::ifstream(StatePath(), std::ios::binary).read(reinterpret_cast<char*>(&state), sizeof state);
    return state;
}

inline void SaveState(const State& state)
{
    std::ofstream(StatePath(), std::ios::binary).write(reinterpret_cast<const char*>(&state), sizeof state);
}

} // namespace test::stand_in
