#include "support/browser_window/window_test.h"

#include "base/path.h"
#include "engines/engines.h"
#include "ui/file_clipboard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>
#include <QtTest/qtest_widgets.h>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <filesystem>

namespace test {
namespace {

QString NameOf(const QModelIndex& index)
{
    return index.data().toString().section('\n', 0, 0);
}

void CollectPaths(const QTreeWidgetItem& item, const QString& prefix, QStringList& paths)
{
    for (int child = 0; child < item.childCount(); ++child) {
        const QString path = prefix + item.child(child)->text(0);
        paths << path;
        CollectPaths(*item.child(child), path + '/', paths);
    }
}

} // namespace

QTreeWidgetItem& FolderItemAt(const QTreeWidget& tree, const QString& path)
{
    QTreeWidgetItem* item = tree.topLevelItem(0);
    for (const QString& name : path.split('/', Qt::SkipEmptyParts)) {
        int child = 0;
        while (child < item->childCount() && item->child(child)->text(0) != name)
            ++child;
        if (!(item = item->child(child)))
            ThrowNotFound(path);
    }
    return *item;
}

BrowserWindowTest::BrowserWindowTest()
{
    RegisterEngines();
    Restart();
}

void BrowserWindowTest::Restart()
{
    app_.reset();
    app_ = std::make_unique<CBrowserApp>();
    app_->key_cache().AddPassword(kPassword);
    ShowWindow(Frame());
}

void BrowserWindowTest::OpenWith(const Tree& tree)
{
    const TempDir sources;
    WriteTree(sources.path(), tree);
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(sources.path()))
        paths.push_back(entry.path());
    Store(path_, paths);
    Open();
}

void BrowserWindowTest::Open(bool read_only)
{
    app_->OpenContainerFile(Path(path_), read_only);
    if (!app_->FindDocument(Path(path_)))
        throw std::logic_error("The container did not open.");
    ShowWindow(Frame());
}

ItemList& BrowserWindowTest::List() const
{
    if (!Frame().ActiveDocument())
        return Find<ItemList>(Frame().ActivePage(), "explorerList");
    return Find<ItemList>(Frame().ActivePage(),
                          Frame().ActiveDocument()->IsNormalMode() ? "list" : "results");
}

QTreeWidget& BrowserWindowTest::FolderTree() const
{
    return Find<QTreeWidget>(Frame().ActivePage(), "tree");
}

QStringList BrowserWindowTest::Rows() const
{
    QStringList names;
    const QAbstractItemModel& model = *List().view()->model();
    for (int row = 0; row < model.rowCount(); ++row)
        names << NameOf(model.index(row, 0));
    return names;
}

QStringList BrowserWindowTest::SelectedRows() const
{
    QStringList names;
    const QAbstractItemView& view = *List().view();
    for (int row = 0; row < view.model()->rowCount(); ++row)
        if (view.selectionModel()->isRowSelected(row))
            names << NameOf(view.model()->index(row, 0));
    return names;
}

QStringList BrowserWindowTest::TreePaths() const
{
    QStringList paths;
    CollectPaths(*FolderTree().topLevelItem(0), {}, paths);
    return paths;
}

void BrowserWindowTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    ShowWindow(Frame());
    PressKey(Frame(), key, modifiers);
}

QPoint BrowserWindowTest::RowPoint(const QString& name) const
{
    const qsizetype row = Rows().indexOf(name);
    if (row < 0)
        ThrowNotFound(name);
    QAbstractItemView& view = *List().view();
    view.scrollTo(view.model()->index(int(row), 0));
    return view.visualRect(view.model()->index(int(row), 0)).center();
}

void BrowserWindowTest::ClickRow(const QString& name, Qt::KeyboardModifiers modifiers)
{
    ShowWindow(Frame());
    QTest::mouseClick(List().view()->viewport(), Qt::LeftButton, modifiers, RowPoint(name));
    QApplication::processEvents();
}

void BrowserWindowTest::DoubleClickRow(const QString& name)
{
    ClickRow(name);
    QTest::mouseDClick(List().view()->viewport(), Qt::LeftButton, {}, RowPoint(name));
    QApplication::processEvents();
}

void BrowserWindowTest::ClickFolder(const QString& path)
{
    ShowWindow(Frame());
    QTreeWidget& tree = FolderTree();
    const QTreeWidgetItem* item = &FolderItemAt(tree, path);
    tree.scrollToItem(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
    QApplication::processEvents();
}

QString BrowserWindowTest::ContextMenuAt(QWidget& viewport, const QPoint& point)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport.mapToGlobal(point));
    QApplication::sendEvent(&viewport, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    QStringList names;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            names << (action->menu() ? action->menu()->objectName() : action->objectName());
        else if (!names.isEmpty() && names.back() != "-")
            names << "-";
    }
    menu->close();
    return names.join(' ');
}

bool BrowserWindowTest::Enters(QWidget& viewport, const std::string& path)
{
    const std::unique_ptr<QMimeData> data(NewFileMimeData({Path(path)}));
    QDragEnterEvent enter({5, 5}, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&viewport, &enter);
    return enter.isAccepted();
}

Qt::DropAction BrowserWindowTest::Drop(QWidget& viewport, const QPoint& point,
                                       const std::vector<std::string>& paths, Qt::KeyboardModifiers modifiers,
                                       bool keys_up_at_drop)
{
    std::vector<xstring> files;
    for (const std::string& path : paths)
        files.push_back(Path(path));
    const std::unique_ptr<QMimeData> data(NewFileMimeData(files));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, offered, data.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(&viewport, &enter);
    // As in a real drag, a refused entry is followed by no drop.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(point, offered, data.get(), Qt::NoButton, keys_up_at_drop ? Qt::NoModifier : modifiers);
    QApplication::sendEvent(&viewport, &drop);
    QApplication::processEvents();
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace test
