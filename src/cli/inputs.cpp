#include "cli/inputs.h"

#include "base/file_system.h"
#include "base/wildcards.h"
#include "base/xtextfile.h"

#include <set>

namespace velkarn {

std::vector<xstring> CollectInputs(const Switches& switches)
{
    std::set<xstring> inputs;
    const auto add = [&](const xstring& pattern) {
        const std::vector<xstring> matches = ResolveWildcards(pattern, ListKind::Both);
        if (matches.empty())
            inputs.insert(pattern);
        inputs.insert(matches.begin(), matches.end());
    };
    for (const xstring& pattern : switches.list("I"))
        add(pattern);
    for (const xstring& list_file : switches.list("L")) {
        for (xstring& line : LoadTextLines(list_file)) {
            // Where the blanks are part of an existing name, the trimmed line would name another file.
            if (!PathExists(line))
                line.trim();
            if (!line.empty())
                add(line);
        }
    }
    return {inputs.begin(), inputs.end()};
}

} // namespace velkarn
