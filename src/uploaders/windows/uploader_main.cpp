#include "uploaders/windows/uploader_main.h"

#include "base/error.h"
#include "suite/switches.h"
#include "ui/application.h"
#include "uploaders/windows/upload_dialogs.h"

#include <cstdio>

namespace velkarn::uploader {
namespace {

int RunUnattended(const std::vector<xstring>& arguments, MakeClient make_client)
{
    try {
        StartProgram({.per_user = true});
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
    return RunGuiProgram({.title = kUploaderName, .icon = icon, .without_display = unattended}, [&] {
        UploadDialogs dialogs;
        RunUpload(arguments, make_client, dialogs);
        return EXIT_SUCCESS;
    });
}

} // namespace velkarn::uploader
