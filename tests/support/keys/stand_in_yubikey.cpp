#include "support/keys/stand_in_yubikey.h"

#include "base/format.h"
#include "suite/folders.h"
#include "support/core/files.h"
#include "support/keys/stand_in/state.h"

namespace test {

void StandInYubikey::Plug(const std::string& secret, int slot, std::uint32_t serial)
{
    stand_in::State state{.open_error = 0, .serial = serial};
    state.programmed[slot - 1] = true;
    secret.copy(state.secrets[slot - 1], stand_in::kSecretSize);
    stand_in::SaveState(state);
}

void StandInYubikey::Unplug()
{
    Fail(stand_in::kNoKey);
}

void StandInYubikey::Fail(int error)
{
    stand_in::SaveState({.open_error = error});
}

int StandInYubikey::challenges() const
{
    return stand_in::LoadState().challenges;
}

std::string StandInYubikey::Environment()
{
    return "LD_LIBRARY_PATH=" + velkarn::GetProgramDir().native() + "Yubikey32";
}

std::string YubikeySecret(unsigned seed)
{
    return Noise(stand_in::kSecretSize, seed);
}

std::string YubikeyLogLine(const std::string& secret, int slot)
{
    dori::xstring line = dori::Format(u"Challenge-Response: HMAC-SHA1,01.02.2026 10:00,%i,,,", slot);
    for (const unsigned char byte : secret)
        line += dori::Format(u"%02x", byte);
    return line.native() + ",,,0,0,0\r\n";
}

} // namespace test
