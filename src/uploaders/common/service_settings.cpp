#include "uploaders/common/service_settings.h"

#include "base/error.h"

namespace velkarn::uploader {

xstring ServiceSetting::required() const
{
    xstring text = value();
    if (text.trim().empty())
        throw app_error(
            u"The setting \"%s\" is empty. Fill it in with Tessaly, the settings program, and try again.",
            name);
    return text;
}

std::span<const ServiceSetting> AllServiceSettings()
{
    static constexpr ServiceSetting kAll[] = {
        kNimbrelAuthorizeHost, kNimbrelApiHost,      kNimbrelClientDomain, kNimbrelClientId,
        kNimbrelClientSecret,  kCirrantWebHost,      kCirrantApiHost,      kCirrantContentHost,
        kCirrantClientId,      kCirrantClientSecret, kStratelLoginHost,    kStratelApiHost,
        kStratelSignInScope,   kStratelOfflineScope, kStratelClientId,     kStratelClientSecret,
        kExtraCaFile};
    return kAll;
}

} // namespace velkarn::uploader
