#include "base/path.h"
#include "cli/console.h"
#include "cli/inputs.h"
#include "cli/stop_request.h"
#include "engines/crypto/crypto_engines.h"
#include "shred/queue_front.h"
#include "shred/queue_record.h"
#include "shred/shredder.h"
#include "suite/catalogue.h"
#include "suite/startup.h"
#include "suite/switches.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <cstdlib>

namespace velkarn {
namespace {

SwitchTable DefineSwitches()
{
    return {{{"I", SwitchKind::List}, {"L", SwitchKind::List}, {"S", SwitchKind::Number}},
            "COMMON.CMDLINE_UNEXPECTED_SWITCH"};
}

bool ShredObjects(const Switches& switches)
{
    const std::vector<xstring> objects = CollectInputs(switches);
    const unsigned passes = switches.number("S");
    if (passes > kMaxPasses)
        throw velkarn_error::formatted("CONSOLAN.ERR_SHREDDING_PASSES", 0u, kMaxPasses);

    // Only this process knows the real names of the waiting objects, so an interrupt must not simply end it.
    WatchForStopRequest();
    Shredder shredder([](const xstring&, double) {
        if (StopRequested())
            throw user_abort();
    });
    // What a run that was killed left, among them perhaps the very objects named now.
    const std::vector<xstring> leftovers = shredder.EnqueueLeftovers(ShredReport::Print);
    if (!leftovers.empty())
        shredder.Start();
    const auto was_leftover = [&](const xstring& object) {
        try {
            return std::ranges::find(leftovers, LocateShredObject(object)) != leftovers.end();
        } catch (const generic_error&) {
            return false;
        }
    };
    // One that was just shredded as left behind has been told of.
    for (const xstring& object : objects)
        if (shredding_queue::IsGone(WithoutTrailingSlash(object)) && !was_leftover(object))
            PrintLine(GetMessageText("COMMON.SHRED_NOT_FOUND", object));
    shredder.ShredEach(objects, passes, ShredReport::Print);
    return shredder.failures() == 0;
}

int RunShred(int argc, char** argv)
{
    StartProgram();
    RegisterCryptoEngines();
    PrintLine(u"\nCommand Line Shredder version 2.0");
    const SwitchTable table = DefineSwitches();
    const Switches switches(argc, argv, table);

    const auto start = std::chrono::steady_clock::now();
    const bool all_gone = ShredObjects(switches);
    PrintLine(FormatElapsed("CONSOLAN.ELAPSED", start));
    return all_gone ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace
} // namespace velkarn

int main(int argc, char** argv)
{
    return velkarn::RunConsoleProgram([&] { return velkarn::RunShred(argc, argv); });
}
