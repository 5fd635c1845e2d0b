#include "cli/terminal.h"

#include "base/check.h"
#include "platform/terminal.h"
#include "suite/unattended_prompts.h"

#include <cstdio>

namespace velkarn {
namespace {

constexpr std::size_t kLongestLine = 4096;

void TakeTheFloor()
{
    if (!platform::HasTerminal())
        ThrowNobodyToAsk();
    std::fflush(stdout);
}

std::optional<xstring> Ask(const xstring& prompt, platform::Echo echo)
{
    TakeTheFloor();
    std::vector<char, WipingAllocator<char>> line(kLongestLine);
    const xstring spaced = prompt.ends_with(u' ') ? prompt : prompt + u' ';
    const auto length = platform::ReadTerminalLine(PrintableText(spaced), echo, line);
    if (length.error() == ECANCELED)
        return std::nullopt;
    return xstring::from_native({line.data(), Check(length, u"Unable to read from the terminal.")});
}

} // namespace

void TellUser(const xstring& text)
{
    TakeTheFloor();
    Check(platform::WriteTerminal(PrintableText(text + u'\n')), u"Unable to write to the terminal.");
}

std::optional<xstring> AskLine(const xstring& prompt)
{
    return Ask(prompt, platform::Echo::On);
}

std::optional<xstring> AskSecret(const xstring& prompt)
{
    return Ask(prompt, platform::Echo::Off);
}

} // namespace velkarn
