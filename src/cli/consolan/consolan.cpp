#include "cli/consolan/consolan.h"

#include "base/system.h"
#include "cli/consolan/commands.h"
#include "cli/consolan/switch_table.h"
#include "cli/console.h"
#include "engines/engines.h"
#include "suite/catalogue.h"
#include "suite/startup.h"
#include "suite/velkarn_error.h"

namespace velkarn::consolan {
namespace {

struct Command {
    std::string_view name;
    void (*run)(const RunSettings&);
};

constexpr Command kCommands[] = {
    {"Bd", RunBackupDataset}, {"Fe", EncryptFileset},  {"Fd", DecryptFileset},  {"B", EncryptOrBackup},
    {"E", EncryptOrBackup},   {"D", DecryptOrRestore}, {"R", DecryptOrRestore},
};

void Dispatch(const RunSettings& run)
{
    try {
        for (const Command& command : kCommands)
            if (run.switches.has(command.name))
                return command.run(run);
    } catch (const nobody_to_ask&) {
        throw velkarn_error("CONSOLAN.ERR_LOCAL_SYSTEM");
    }
    PrintLine(GetMessageText("CONSOLAN.NOTHING_TO_DO") + u'\n');
}

} // namespace

int ConsolanMain(int argc, char** argv)
{
    return RunConsoleProgram([&] {
        StartProgram();
        const RunSettings run = DecodeSwitches(Switches(argc, argv, DefineSwitches()));
        RegisterEngines();

        PrintLine(Format(u"\nVelkarn %u Command Line Interface.", GetProgramVersion().major));
        const auto start = std::chrono::steady_clock::now();
        Dispatch(run);
        PrintLine(FormatElapsed("CONSOLAN.ELAPSED", start));
        return EXIT_SUCCESS;
    });
}

} // namespace velkarn::consolan
