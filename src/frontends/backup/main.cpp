#include "base/file_system.h"
#include "engines/engines.h"
#include "frontends/backup/backup_runner.h"
#include "suite/switches.h"
#include "suite/velkarn_error.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace velkarn::frontends {
namespace {

constexpr const char* kTitle = "Velkarn Backup";

void RunArgument(const std::vector<xstring>& arguments)
{
    if (arguments.empty())
        throw velkarn_error("COMMON.CMDLINE_MISSING_ARGUMENT");
    if (arguments.size() > 1)
        throw velkarn_error("COMMON.CMDLINE_TOO_MANY_ARGUMENTS");
    if (!FileExists(arguments[0]))
        throw win_error(ErrorCode::FileNotFound);
    RunBackupScript(arguments[0], {.button_only = true});
}

/// The exit code is always 0; a scheduler that needs to know runs Consolan instead.
int Main(const std::vector<xstring>& arguments)
{
    RegisterEngines();
    return RunGuiProgram({.title = kTitle, .icon = "velkarn-backup", .startup = {}, .failure_exit_code = 0},
                         [&] {
                             try {
                                 RunArgument(arguments);
                             } catch (const generic_error& error) {
                                 // A cancel too: the backup may have been started without the user, who must
                                 // know that it was not made.
                                 ShowTopmostErrorBox(kTitle, ToQt(error.message()));
                             }
                             return 0;
                         });
}

} // namespace
} // namespace velkarn::frontends

int main(int argc, char** argv)
{
    return velkarn::frontends::Main(velkarn::GetArguments(argc, argv));
}
