#pragma once

#include "base/xstring.h"

#include <cstdint>
#include <functional>
#include <string_view>

/// The process-wide side of the settings: where the layers lie and when files are read again. Values are
/// reached through xsettings.
namespace dori {

enum class SETTINGS_LAYER { User = 1, Default = 2, Forced = 3 };

/// Call it for a layer before its first handle is opened. The folder need not exist yet; an existing user
/// folder must be writable. Moving a layer to another folder discards the handles that are open on it.
void SetSettingsDir(const xstring& folder, SETTINGS_LAYER layer);

/// Forgets every loaded file and discards the open handles; the folders stay set.
void DiscardSettings();

/// What the first open does with a malformed user file. Set aside, it is renamed to a free name ending in
/// ".bad" beside the new one, and the open goes on with an empty tree. A malformed default or forced file is
/// never moved: except under Throw it is reported and read as empty. A file that cannot be read always stays
/// and throws.
enum class SettingsLoadErrorMode { Throw, SetAsideAndThrow, ReportAndSetAside, SetAsideSilently };

/// The mode at start-up is ReportAndSetAside.
void SetSettingsLoadErrorMode(SettingsLoadErrorMode mode);

/// Called on the opening thread, with no lock held. Without a reporter the message goes to standard error.
using SettingsErrorReporter = std::function<void(const xstring& caption, const xstring& message)>;
void SetSettingsErrorReporter(SettingsErrorReporter reporter);

/// The broadcast that follows every save. Hand its payload, a stamp and a file id, to OnSettingsChanged.
constexpr std::string_view GetSettingsChangedMessage()
{
    return "DORI_SETTINGS_CHANGED";
}

/// Reloads the announced file, unless this process has not loaded it or made the change itself.
/// On an error the old values stay.
void OnSettingsChanged(uint32_t stamp, uint32_t id);
void OnSettingsChanged(ByteView payload);

/// Reloads every loaded file that exists.
void ReloadAllSettings();

} // namespace dori
