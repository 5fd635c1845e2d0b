#pragma once

#include "suite/options.h"

#include <span>

/// What the uploaders must know about their services. A host may carry a port: "files.example:8443".
namespace velkarn::uploader {

struct ServiceSetting {
    const char16_t* name;
    const char16_t* fallback = u"";
    bool secret = false;

    Setting setting() const { return {u"Web Storage", u"Backup Uploaders", name}; }
    xstring value() const { return GetStringSetting(setting(), fallback); }
    /// Throws, naming the setting, when it is empty.
    xstring required() const;
};

inline constexpr ServiceSetting kNimbrelAuthorizeHost{u"Nimbrel Authorize Host"};
inline constexpr ServiceSetting kNimbrelApiHost{u"Nimbrel API Host"};
inline constexpr ServiceSetting kNimbrelClientDomain{u"Nimbrel Client Domain"};
inline constexpr ServiceSetting kNimbrelClientId{u"Nimbrel Client ID",
                                                 u"48215036917-q7m2x9c4k1v8z3t6w0r5b2n7h4j9d1fp"};
inline constexpr ServiceSetting kNimbrelClientSecret{u"Nimbrel Client Secret", u"Rk7pTz2m_QhWn5LcYd8XeJbG",
                                                     true};

inline constexpr ServiceSetting kCirrantWebHost{u"Cirrant Web Host"};
inline constexpr ServiceSetting kCirrantApiHost{u"Cirrant API Host"};
inline constexpr ServiceSetting kCirrantContentHost{u"Cirrant Content Host"};
inline constexpr ServiceSetting kCirrantClientId{u"Cirrant Client ID", u"p8tz2wqk7bd3xvm"};
inline constexpr ServiceSetting kCirrantClientSecret{u"Cirrant Client Secret", u"h3fzq9wnt5ecg2o", true};

inline constexpr ServiceSetting kStratelLoginHost{u"Stratel Login Host"};
inline constexpr ServiceSetting kStratelApiHost{u"Stratel API Host"};
inline constexpr ServiceSetting kStratelSignInScope{u"Stratel Sign-in Scope"};
inline constexpr ServiceSetting kStratelOfflineScope{u"Stratel Offline Scope"};
inline constexpr ServiceSetting kStratelClientId{u"Stratel Client ID", u"3B7E9D52A18C64F0"};
inline constexpr ServiceSetting kStratelClientSecret{u"Stratel Client Secret",
                                                     u"Tq3LmWx8RbN2sZd7KfH5gVc9PyJ4nE6a", true};

/// A PEM file of certificate authorities to trust besides the system's.
inline constexpr ServiceSetting kExtraCaFile{u"Extra CA File"};

/// All of the above, in that order.
std::span<const ServiceSetting> AllServiceSettings();

} // namespace velkarn::uploader
