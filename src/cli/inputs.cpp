#include "cli/inputs.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/wildcards.h"
#include "base/xtextfile.h"
#include "suite/catalogue.h"

#include <set>

namespace velkarn {
namespace {

/// A line that names an existing object byte for byte means that one: trimming it, or decoding a list that
/// holds one name that is no UTF-8, would lead to another file or to none.
xstring ListedPath(const PathLine& line)
{
    if (!line.own_bytes.empty() && PathExists(line.own_bytes))
        return line.own_bytes;
    const xstring decoded = xstring(line.text).trim();
    const xstring own = xstring(line.own_bytes).trim();
    return PathExists(decoded) || !PathExists(own) ? decoded : own;
}

} // namespace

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
        xtextfile file;
        file.open(list_file);
        for (unsigned number = 1; !file.eof(); ++number) {
            const PathLine line = file.read_path_line(kPathLineLimit);
            // The system would take the path as ending at the zero, and so reach another file.
            if (line.fault == PathLine::Fault::Zero)
                throw app_error(GetMessageText("CONSOLAN.ERR_ZERO_IN_LIST", number, list_file));
            if (line.fault == PathLine::Fault::TooLong)
                throw app_error(GetMessageText("CONSOLAN.ERR_LONG_LINE_IN_LIST", number, list_file));
            if (const xstring path = ListedPath(line); !path.empty())
                add(path);
        }
    }
    return {inputs.begin(), inputs.end()};
}

} // namespace velkarn
