#include "cli/console.h"

#include "cli/terminal_key_prompts.h"
#include "cli/terminal_prompts.h"
#include "suite/catalogue.h"

#include <cstdlib>

namespace velkarn {

xstring FormatElapsed(const xstring& key, std::chrono::steady_clock::time_point start)
{
    using namespace std::chrono;
    const hh_mm_ss elapsed(duration_cast<milliseconds>(steady_clock::now() - start));
    return GetMessageText(key, elapsed.hours().count(), elapsed.minutes().count(),
                          duration<double>(elapsed.seconds() + elapsed.subseconds()).count());
}

int RunConsoleProgram(const std::function<int()>& body)
{
    TerminalPrompts prompts;
    const ScopedPrompts installed(prompts);
    TerminalKeyPrompts key_prompts;
    const ScopedKeyPrompts installed_key_prompts(key_prompts);
    try {
        return body();
    } catch (const std::exception& error) {
        PrintLine(ErrorText(error));
        return EXIT_FAILURE;
    }
}

} // namespace velkarn
