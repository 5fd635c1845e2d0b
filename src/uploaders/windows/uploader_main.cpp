#include "uploaders/windows/uploader_main.h"

#include "base/error.h"
#include "suite/switches.h"
#include "ui/application.h"
#include "uploaders/windows/upload_dialogs.h"

#include <cstdio>

namespace velkarn::uploader {
namespace {

// The uploaders always speak English, whatever the other programs are set to.
constexpr StartupOptions kStartup{.per_user = true, .translated = false};

int RunUnattended(const std::vector<xstring>& arguments, MakeClient make_client)
{
    try {
        StartProgram(kStartup);
        UploadView nothing_shown;
        RunUpload(arguments, make_client, nothing_shown);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kUploaderName, ErrorText(error).utf8().c_str());
        return EXIT_FAILURE;
    }
}

} // namespace

int UploaderMain(int argc, char** argv, const char* icon, MakeClient make_client)
{
    const std::vector<xstring> arguments = GetArguments(argc, argv);
    const auto unattended = [&] { return RunUnattended(arguments, make_client); };
    return RunGuiProgram(
        {.title = kUploaderName, .icon = icon, .startup = kStartup, .without_display = unattended}, [&] {
            UploadDialogs dialogs;
            RunUpload(arguments, make_client, dialogs);
            return EXIT_SUCCESS;
        });
}

} // namespace velkarn::uploader
