#include "yubikeylist/file_choices.h"

#include "base/path.h"
#include "suite/options.h"
#include "ui/file_chooser.h"
#include "ui/text.h"
#include "yubikeylist/settings.h"

namespace velkarn::tokmere {
namespace {

constexpr char16_t kListExtension[] = u".yl";

FileChoice ListChoice(const QString& title)
{
    return {title,
            {{Text("KM.LIST_FILES"), "*.yl"}},
            TokmereSettings().GetString(u"General", u"Last Open File Dir"),
            "yl"};
}

FileChoice DumpChoice()
{
    return {Text("KM.YUBIKEY_SELECT_LIST_FILE_TITLE"),
            {{Text("KM.DUMP_FILES"), "*.yld"}},
            GetStringOption(StringOption::LastAccessedListDir),
            "yld"};
}

std::optional<xstring> RememberFolder(StringOption option, std::optional<xstring> path)
{
    if (path)
        SetStringOption(option, ParentDir(*path));
    return path;
}

} // namespace

std::optional<xstring> ChooseNewList()
{
    std::optional<xstring> path = ChooseAnyFile(ListChoice(Text("KM.YUBILIST_NEW_TITLE")));
    // The chooser leaves the bare name of an existing file alone.
    if (path && !HasExtension(*path))
        *path += kListExtension;
    return path;
}

std::optional<xstring> ChooseListToOpen(bool& read_only)
{
    return ChooseAnyFile(ListChoice(Text("KM.YUBILIST_OPEN_TITLE")), &read_only);
}

std::optional<xstring> ChooseDumpToImport()
{
    return RememberFolder(StringOption::LastAccessedListDir, ChooseFileToOpen(DumpChoice()));
}

std::optional<xstring> ChooseDumpToWrite()
{
    return RememberFolder(StringOption::LastAccessedListDir, ChooseFileToSave(DumpChoice()));
}

std::optional<xstring> ChooseLog()
{
    return RememberFolder(StringOption::LastAccessedLogDir,
                          ChooseFileToOpen({Text("KM.YUBIKEY_SELECT_LOG_FILE_TITLE"),
                                            {{Text("COMMON.LOG_FILES"), "*.log *.csv"}},
                                            GetStringOption(StringOption::LastAccessedLogDir),
                                            "csv"}));
}

} // namespace velkarn::tokmere
