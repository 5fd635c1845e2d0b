#include "suite/startup.h"

#include "base/settings_store.h"
#include "platform/process.h"
#include "suite/catalogue.h"
#include "suite/folders.h"
#include "suite/installation.h"
#include "suite/prompts.h"

#include <clocale>

namespace velkarn {

void StartProgram(const StartupOptions& options)
{
    platform::DisableCoreDumps();
    platform::RaiseDescriptorLimit();
    std::setlocale(LC_TIME, "");
    SetSettingsErrorReporter([](const xstring& caption, const xstring& message) {
        GetPrompts().ShowMessage(caption, message, Severity::Error);
    });
    SetPerUserAppData(options.per_user);
    InitSettingsDirs();
    SetMessageLanguage(options.translated ? static_cast<LanguageId>(GetIntegerOption(IntegerOption::Language))
                                          : kDefaultLanguage);
    CheckInstallation();
    if (options.finish_installation)
        FinishInstallation();
}

} // namespace velkarn
