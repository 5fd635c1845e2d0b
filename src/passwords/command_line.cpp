#include "passwords/command_line.h"

#include "platform/process.h"
#include "suite/switches.h"
#include "suite/velkarn_error.h"

namespace velkarn::passwords {

namespace {

bool IsSwitch(const xstring_nocase& argument, const xstring& letter)
{
    return argument == u"/" + letter || argument == u"-" + letter;
}

} // namespace

std::vector<xstring> TakeArguments(int argc, char** argv)
{
    std::vector<xstring> arguments = GetArguments(argc, argv);
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (IsSwitch(arguments[i], u"p"))
            platform::OverwriteArgument(argv[i + 2]);
    return arguments;
}

CellarinOptions ParseCommandLine(const std::vector<xstring>& arguments)
{
    constexpr std::size_t kMostArguments = 5;
    if (arguments.size() > kMostArguments)
        throw velkarn_error("COMMON.CMDLINE_TOO_MANY_ARGUMENTS");

    CellarinOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (IsSwitch(arguments[i], u"q")) {
            options.quiet = true;
            continue;
        }
        const bool password = IsSwitch(arguments[i], u"p");
        if (!password && !IsSwitch(arguments[i], u"k"))
            RaiseCommandLineError("COMMON.CMDLINE_INVALID_ARGUMENT", arguments[i]);
        xstring& value = password ? options.preset.password : options.preset.key_file;
        if (++i == arguments.size())
            throw velkarn_error("COMMON.CMDLINE_MISSING_ARGUMENT");
        value = arguments[i];
    }
    return options;
}

} // namespace velkarn::passwords
