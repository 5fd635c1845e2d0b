#include "cli/console.h"
#include "engines/crypto/crypto_engines.h"
#include "shred/engine.h"
#include "suite/options.h"
#include "suite/startup.h"
#include "suite/switches.h"
#include "suite/unattended_prompts.h"
#include "suite/velkarn_error.h"

#ifdef SHREDDER_HAS_WINDOWS
#include "companions/shredder/windows.h"
#endif

#include <cstdlib>

namespace velkarn {
namespace {

int DrainQueuesUnattended()
{
    return RunConsoleProgram([] {
        // The terminal, if there is one, belongs to the program that started this one.
        UnattendedPrompts nobody;
        const ScopedPrompts installed(nobody);
        return DrainShredderQueues() ? EXIT_SUCCESS : EXIT_FAILURE;
    });
}

int RunShredder(int argc, char** argv)
{
    StartProgram();
    RegisterCryptoEngines();
    const SwitchTable table{{{"quiet", SwitchKind::Flag, {"list"}}, {"list", SwitchKind::String, {"quiet"}}}};
    const Switches switches(argc, argv, table);

#ifdef SHREDDER_HAS_WINDOWS
    if (switches.has("list"))
        return RunWithWindows([&] { return ShredListedItems(switches.text("list")); });
    if (switches.has("quiet") && GetBooleanOption(BooleanOption::ReportAsyncErrors))
        return RunWithWindows(DrainQueuesInBackground, DrainQueuesUnattended);
#endif
    if (!switches.has("quiet"))
        throw velkarn_error("SHREDDER.USAGE");
    return DrainQueuesUnattended();
}

} // namespace
} // namespace velkarn

int main(int argc, char** argv)
{
    return velkarn::RunConsoleProgram([&] { return velkarn::RunShredder(argc, argv); });
}
