#include "passwords/command_line.h"

#include "platform/process.h"
#include "suite/switches.h"
#include "suite/velkarn_error.h"

namespace velkarn::passwords {

CellarinOptions ParseCommandLine(int argc, char** argv)
{
    constexpr std::size_t kMostArguments = 5;
    const std::vector<xstring> arguments = GetArguments(argc, argv);
    const auto is_switch = [&](std::size_t index, const xstring& letter) {
        const xstring_nocase argument = arguments[index];
        return argument == u"/" + letter || argument == u"-" + letter;
    };
    // Before any complaint, whose box may stay on the screen.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (is_switch(i, u"p"))
            platform::OverwriteArgument(argv[i + 2]);
    if (arguments.size() > kMostArguments)
        throw velkarn_error("COMMON.CMDLINE_TOO_MANY_ARGUMENTS");

    CellarinOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (is_switch(i, u"q")) {
            options.quiet = true;
            continue;
        }
        if (!is_switch(i, u"p") && !is_switch(i, u"k"))
            RaiseCommandLineError("COMMON.CMDLINE_INVALID_ARGUMENT", arguments[i]);
        xstring& value = is_switch(i, u"p") ? options.preset.password : options.preset.key_file;
        if (++i == arguments.size())
            throw velkarn_error("COMMON.CMDLINE_MISSING_ARGUMENT");
        value = arguments[i];
    }
    return options;
}

} // namespace velkarn::passwords
