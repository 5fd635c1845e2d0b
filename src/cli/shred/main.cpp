#include "base/check.h"
#include "base/file_system.h"
#include "base/wildcards.h"
#include "base/xtextfile.h"
#include "cli/console.h"
#include "engines/crypto/crypto_engines.h"
#include "platform/process.h"
#include "shred/shredder.h"
#include "suite/startup.h"
#include "suite/switches.h"
#include "suite/velkarn_error.h"

#include <cstdlib>
#include <set>

namespace velkarn {
namespace {

SwitchTable DefineSwitches()
{
    return {{{"I", SwitchKind::List}, {"L", SwitchKind::List}, {"S", SwitchKind::Number}},
            "COMMON.CMDLINE_UNEXPECTED_SWITCH"};
}

void ExpandObjectPath(const xstring& path, std::set<xstring>& objects)
{
    for (xstring& match : ResolveWildcards(path, ListKind::Both))
        objects.insert(std::move(match));
}

/// A line that names an existing object byte for byte means that one: trimming it, or decoding a list that
/// holds one name that is no UTF-8, would lead to another file or to none.
xstring ListedPath(xstring line, TextEncoding encoding)
{
    const xstring literal = encoding == TextEncoding::Ansi ? xstring::from_native(line.ansi()) : line;
    return !literal.empty() && PathExists(literal) ? literal : line.trim();
}

std::vector<xstring> CollectObjects(const Switches& switches)
{
    std::set<xstring> objects;
    for (const xstring& path : switches.list("I"))
        ExpandObjectPath(path, objects);
    for (const xstring& list : switches.list("L")) {
        xtextfile file;
        file.open(list);
        while (!file.eof())
            if (const xstring path = ListedPath(file.read_line(), file.encoding()); !path.empty())
                ExpandObjectPath(path, objects);
    }
    return {objects.begin(), objects.end()};
}

bool ShredObjects(const Switches& switches)
{
    const std::vector<xstring> objects = CollectObjects(switches);
    const unsigned passes = switches.number("S");
    if (passes > kMaxPasses)
        throw velkarn_error("CONSOLAN.ERR_SHREDDING_PASSES");

    // Only this process knows the real names of the waiting objects, so an interrupt must not simply end it.
    const int interrupt = Check(platform::WatchTerminationSignals(), u"Shred : ");
    Shredder shredder([interrupt](const xstring&, double) {
        if (platform::WaitReadable({interrupt}, 0))
            throw user_abort();
    });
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
