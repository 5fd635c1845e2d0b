#pragma once

namespace velkarn::browser {

/// Everything that a menu, a tool button or the caption bar can ask for. What a command does depends on who
/// has bound it (command_target.h); its texts, icon and shortcut are in command_table.cpp.
enum class Command {
    FileNew,
    FileOpen,
    FileClose,
    FileCompress,
    FileDiscard,
    FileCloseAll,
    FileProperties,
    FileExit,
    OpenKnown, ///< The container whose context menu was opened in the known list.

    Encrypt,
    EncryptObject, ///< Encrypt, worded for the files of the explorer.
    Decrypt,
    DecryptContainer, ///< Decrypt, likewise.
    Refresh,
    Backup,
    BackupHere,
    Restore,
    RestoreTo,
    NewFolder,
    Rename,
    Move,
    Cut,
    Copy,
    Paste,
    Delete,
    DeleteFromDisk, ///< The explorer's Delete.
    SelectAll,
    View,
    ViewAll,
    OpenWith,
    Comment,
    Verify,
    Shred,
    Scan,
    Expand,

    ParentFolder,
    ContainersOnly,
    Filter,
    FindDuplicates,
    ShowDeleted,
    Locate,
    NormalView,
    FilteredView,
    CaptionBar,
    LargeIcons,
    SmallIcons,
    List,
    Details,
    SmallThumbnails,
    MediumThumbnails,
    LargeThumbnails,
    SortByName,
    SortBySize,
    SortByType,
    SortByDate,
    SortAscending,

    Settings,
    GeneralOptions,
    ScanningOptions,
    HelpContents,
    HelpTip,
    HelpHome,
    HelpSupport,
    HelpCustomer,
    About,

    // Entries of a menu's layout that are no commands.
    Separator,
    ArrangeByMenu,
    ViewAsMenu,
};

} // namespace velkarn::browser
