#pragma once

#include <array>

/// The vocabulary of scripts. Each list is in the order of its enum.
namespace velkarn::dslib::word {

inline constexpr const char16_t* kTargetDir = u"TargetDir";
inline constexpr const char16_t* kPassword = u"Password";
inline constexpr const char16_t* kKeyFile = u"KeyFile";
inline constexpr const char16_t* kYubikey = u"Yubikey";
inline constexpr const char16_t* kHandle = u"Handle";
inline constexpr const char16_t* kShredAfter = u"ShredAfter";
inline constexpr const char16_t* kNaming = u"Naming";
/// Existing scripts rely on this spelling.
inline constexpr const char16_t* kNameConflict = u"NameCoflictResolve";
inline constexpr const char16_t* kProcessErrors = u"ProcessErrors";
inline constexpr const char16_t* kIncludeMask = u"IncludeMask";
inline constexpr const char16_t* kExcludeMask = u"ExcludeMask";

inline constexpr std::array kActions{u"IncludePath", u"ExcludePath", u"CheckPath", u"IncludeFiles",
                                     u"CheckFiles"};
inline constexpr std::array kBooleans{u"No", u"Yes"};
inline constexpr std::array kNamings{u"Name", u"Date", u"NameDate"};
inline constexpr std::array kNameConflicts{u"Update", u"Replace", u"CreateAnother"};
inline constexpr std::array kErrorPolicies{u"Ignore", u"Abort", u"AskUser"};

/// What no mask holds: a mask matches names, and only "/" separates them.
inline constexpr const char16_t* kPathCharacters = u"/";

} // namespace velkarn::dslib::word
