// How a list's files reach other programs: viewers, the clipboard and drags.

#include "browser/core/file_data_source.h"
#include "browser/ui/dialogs/editor_dialogs.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/list/file_drag.h"
#include "browser/ui/views/view_base.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace velkarn::browser {

void CBrowserViewBase::BindViewingCommands()
{
    const auto is_folder = [this](int item) { return IsFolder(item); };
    const auto has_files = [=, this] { return !std::ranges::all_of(ItemsToView(), is_folder); };
    Bind(
        Command::View,
        [this] {
            OnlySelected() && !OnlySelected()->IsFile() ? OnOpen(SelectedItems().front())
                                                        : View(ViewMode::Chosen);
        },
        [=, this] { return OnlySelected() || has_files(); });
    Bind(
        Command::ViewAll, [this] { View(ViewMode::All); }, has_files);
    Bind(
        Command::OpenWith, [this] { View(ViewMode::OpenWith); },
        [=, this] { return HasSelection() && std::ranges::none_of(SelectedItems(), is_folder); });
    Bind(
        Command::Copy,
        [this] { QGuiApplication::clipboard()->setMimeData(CreateFileDataSource(SelectedObjects())); },
        [this] { return HasSelection(); });
}

void CBrowserViewBase::View(ViewMode mode)
{
    Files files;
    for (const int item : ItemsToView()) {
        if (!IsFolder(item))
            files.push_back(ObjectOf(item).AsFile());
    }
    const std::optional<int> focused = FocusedItem();
    QtEditorDialogs dialogs;
    ViewFiles(dialogs, files, mode, focused ? ObjectOf(*focused).AsFile() : nullptr);
}

void CBrowserViewBase::OnDrag()
{
    if (HasSelection())
        MainFrame().commands().Run([this] { StartFileDrag(this, CreateFileDataSource(SelectedObjects())); });
}

} // namespace velkarn::browser
