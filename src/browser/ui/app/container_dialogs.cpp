#include "base/file_system.h"
#include "base/path.h"
#include "browser/core/settings.h"
#include "browser/ui/app/browser_app.h"
#include "browser/ui/frame/main_frame.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/text.h"

#include <span>

// File > New and File > Open.
namespace velkarn::browser {
namespace {

struct Filter {
    const char* name_key;
    const char* patterns;
    const char16_t* extension;
    StorageKind kind;
};

constexpr Filter kOpenFilters[] = {
    {"VR.ALL_VELKARN_FILES", "*.edc *.ebk *.efs", u"edc", StorageKind::Container},
    {"VR.CONTAINERS", "*.edc", u"edc", StorageKind::Container},
    {"VR.BACKUPS", "*.ebk", u"ebk", StorageKind::Backup},
    {"VR.FILESETS", "*.efs", u"efs", StorageKind::Backup},
};
constexpr auto kNewFilters = std::span(kOpenFilters).subspan<1, 2>();

struct Choice {
    xstring path;
    StorageKind kind = StorageKind::Container;
};

xstring StartFolder(const xstring& wanted)
{
    if (!wanted.empty())
        return wanted;
    const xstring last = BrowserSettings().GetString(kGeneralSection, setting::kLastOpenFileDir);
    if (setting::kRememberOpenDir.Get() && DirExists(last))
        return last;
    const Page* explorer = MainFrame().explorer_page();
    return explorer ? explorer->DiskFolder() : xstring();
}

std::optional<Choice> Choose(const QString& title, std::span<const Filter> filters, const xstring& folder,
                             bool* read_only = nullptr)
{
    FileChoice request{.title = title, .start = StartFolder(folder)};
    for (const Filter& filter : filters)
        request.filters.push_back({Text(filter.name_key), filter.patterns});
    int chosen = 0;
    const std::optional<xstring> path = ChooseAnyFile(request, read_only, &chosen);
    if (!path)
        return std::nullopt;

    Choice choice{*path};
    if (chosen >= 0 && chosen < std::ssize(filters)) {
        choice.kind = filters[chosen].kind;
        if (!HasExtension(*path) && !FileExists(*path))
            choice.path = *path + u"." + filters[chosen].extension;
    }
    // Whoever types "x.ebk" means a backup, whichever filter is showing.
    for (const Filter& filter : kOpenFilters)
        if (xstring_nocase(GetFileExt(choice.path)) == xstring_nocase(filter.extension))
            choice.kind = filter.kind;
    return choice;
}

} // namespace

void CBrowserApp::NewContainerDialog(const xstring& folder)
{
    const std::optional<Choice> choice = Choose(Text("BROWSER.NEW_CONTAINER"), kNewFilters, folder);
    if (!choice)
        return;
    if (!PathExists(choice->path) && !FindDocument(choice->path))
        CreateContainerFile(choice->path, choice->kind);
    else if (AskOkCancel(Text("BROWSER.WARN_FILE_EXISTS", GetFileName(choice->path))))
        OpenContainerFile(choice->path);
    if (FindDocument(choice->path))
        AddToDesktopRecentList(choice->path);
}

void CBrowserApp::OpenContainerDialog(const xstring& folder)
{
    bool read_only = false;
    const std::optional<Choice> choice =
        Choose(Text("BROWSER.OPEN_CONTAINER"), kOpenFilters, folder, &read_only);
    if (!choice)
        return;
    if (PathExists(choice->path) || FindDocument(choice->path))
        OpenContainerFile(choice->path, read_only);
    else if (AskOkCancel(Text("BROWSER.WARN_FILE_NOT_FOUND", GetFileName(choice->path))))
        CreateContainerFile(choice->path, choice->kind);
    if (FindDocument(choice->path))
        AddToDesktopRecentList(choice->path);
}

} // namespace velkarn::browser
