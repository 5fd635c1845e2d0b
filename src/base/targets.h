#pragma once

#include "base/xstring.h"

#include <cstdint>
#include <optional>

namespace dori {

/// The folders that stored paths are relative to. The numbers are stored in backups and never change; 1 to 26
/// are the drives A to Z.
enum class TARGETS : std::uint32_t {
    Default = 0,
    DriveA = 1,
    FileSystem = 3, ///< "/"
    DriveZ = 26,
    DeviceStorageRoot = 27,
    NetworkShare = 28,
    AppData = 29,
    CommonAppData = 30,
    LocalAppData = 31,
    Desktop = 32,
    CommonDesktop = 33,
    Documents = 34,
    CommonDocuments = 35,
    Favorites = 36,
    CommonFavorites = 37,
    Music = 38,
    CommonMusic = 39,
    Pictures = 40,
    CommonPictures = 41,
    Programs = 42,
    CommonPrograms = 43,
    Startup = 44,
    CommonStartup = 45,
    StartMenu = 46,
    CommonStartMenu = 47,
    Templates = 48,
    CommonTemplates = 49,
    Videos = 50,
    CommonVideos = 51,
    Temp = 52,
    Cookies = 53,
    History = 54,
    Recent = 55,
    ProgramFiles = 56,
    CommonProgramFiles = 57,
    WindowsFolder = 58,
    SystemFolder = 59,
};

constexpr std::uint32_t kTargetCount = 60;

/// The library's own English text, such as "My Documents".
xstring GetTargetText(TARGETS target);

/// Absolute, with a trailing "/". Empty for Default and for a target that has no folder on this system, so
/// that nothing is ever looked for below the current folder.
xstring GetTargetPath(TARGETS target);

/// The path is GetTargetPath(target) + rest.
struct TargetPath {
    TARGETS target;
    xstring rest;

    bool operator==(const TargetPath&) const = default;
};

/// The special folder that holds the path, or else FileSystem. Only an empty path has no target.
std::optional<TargetPath> SplitTargetPath(const xstring& path);

} // namespace dori
