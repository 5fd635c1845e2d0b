#include "browser/ui/commands/menu_layout.h"

namespace velkarn::browser {
namespace {

using enum Command;

MenuItems FileItems(MenuSet set)
{
    switch (set) {
    case MenuSet::NoDocument: return {FileNew, FileOpen, Separator, FileExit};
    case MenuSet::Explorer: return {FileNew, FileOpen, Separator, FileCloseAll, Separator, FileExit};
    default:
        return {FileNew,      FileOpen,  FileClose,      FileCompress, FileDiscard, Separator,
                FileCloseAll, Separator, FileProperties, Separator,    FileExit};
    }
}

MenuItems EditItems(MenuSet set)
{
    MenuItems items;
    switch (set) {
    case MenuSet::NoDocument: return {};
    case MenuSet::Explorer:
        return {Encrypt,   Backup, Verify,    Separator, Decrypt, Restore, Separator,     Shred,
                Separator, Scan,   Separator, Cut,       Copy,    Paste,   DeleteFromDisk};
    case MenuSet::Container: items = {Encrypt, Decrypt}; break;
    case MenuSet::Backup:
        items = {Refresh, Separator, Backup, BackupHere, Separator, Restore, RestoreTo};
        break;
    case MenuSet::ContainerResults: items = {Decrypt}; break;
    case MenuSet::BackupResults: items = {RestoreTo}; break;
    }
    if (set == MenuSet::Container || set == MenuSet::Backup)
        items.insert(items.end(), {Separator, NewFolder, Rename, Move, Separator, Copy, Paste, Delete});
    else
        items.insert(items.end(), {Separator, Rename});
    items.insert(items.end(), {Separator, SelectAll, Separator, View, ViewAll, OpenWith, Comment});
    return items;
}

MenuItems ViewItems(MenuSet set)
{
    MenuItems items;
    switch (set) {
    case MenuSet::NoDocument: return {};
    case MenuSet::Explorer:
        return {ParentFolder, Separator, ContainersOnly, CaptionBar, Separator,    LargeIcons,
                SmallIcons,   List,      Details,        Separator,  ArrangeByMenu};
    case MenuSet::Container:
    case MenuSet::Backup: items = {ParentFolder, Filter, FindDuplicates, ShowDeleted}; break;
    case MenuSet::ContainerResults:
    case MenuSet::BackupResults: items = {Filter, Locate}; break;
    }
    items.insert(items.end(), {Separator, NormalView, FilteredView, Separator, CaptionBar, Separator,
                               ArrangeByMenu, ViewAsMenu});
    return items;
}

} // namespace

std::vector<MenuLayout> MenuBarLayout(MenuSet set)
{
    std::vector<MenuLayout> menus = {
        {"MENU.FILE", FileItems(set)},
        {"MENU.EDIT", EditItems(set)},
        {"MENU.VIEW", ViewItems(set)},
        {"MENU.TOOLS", {Settings, Separator, GeneralOptions, ScanningOptions}},
        {"MENU.HELP",
         {HelpContents, HelpTip, Separator, HelpHome, HelpSupport, HelpCustomer, Separator, About}},
    };
    std::erase_if(menus, [](const MenuLayout& menu) { return menu.items.empty(); });
    return menus;
}

MenuItems ToolBarLayout()
{
    return {FileNew,      FileOpen, Separator, Encrypt,      Decrypt,   Separator,
            View,         Comment,  Separator, ParentFolder, Separator, NormalView,
            FilteredView, Filter,   Separator, ViewAsMenu,   Separator, ArrangeByMenu};
}

MenuItems ArrangeByItems()
{
    return {SortByName, SortBySize, SortByType, SortByDate, Separator, SortAscending};
}

MenuItems ViewAsItems()
{
    return {LargeIcons,      SmallIcons,       List,           Details, Separator,
            SmallThumbnails, MediumThumbnails, LargeThumbnails};
}

} // namespace velkarn::browser
