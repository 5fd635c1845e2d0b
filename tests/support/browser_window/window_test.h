#pragma once

#include "browser/ui/app/browser_app.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/list/item_list.h"
#include "support/browser/document_test.h"
#include "support/gui/gui_test.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace test {

/// The Browser's real window over the real engine. It knows kPassword, so it asks for no key.
class BrowserWindowTest : public GuiTest {
protected:
    BrowserWindowTest();

    /// Ends the Browser and starts it again.
    void Restart();
    /// Stores these files as `path_`, and opens that.
    void OpenWith(const Tree& tree);
    void Open(bool read_only = false);

    CMainFrame& Frame() const { return app_->frame(); }
    /// The explorer's list, the folder's or the results, whichever shows.
    ItemList& List() const;
    QTreeWidget& FolderTree() const;
    /// The first line of each row.
    QStringList Rows() const;
    QStringList SelectedRows() const;
    /// Every folder of the tree, as its path below the root.
    QStringList TreePaths() const;

    /// Goes through the window, so that shortcuts work.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void ClickRow(const QString& name, Qt::KeyboardModifiers modifiers = {});
    void DoubleClickRow(const QString& name);
    void ClickFolder(const QString& path);
    QPoint RowPoint(const QString& name) const;
    /// Right-clicks, and returns the names of the menu's actions with "-" for a separator.
    QString ContextMenuAt(QWidget& viewport, const QPoint& point);
    /// Whether a drag of that file is let in at all.
    bool Enters(QWidget& viewport, const std::string& path);
    /// Returns what the drag's source is told; IgnoreAction when the drop is refused.
    Qt::DropAction Drop(QWidget& viewport, const QPoint& point, const std::vector<std::string>& paths,
                        Qt::KeyboardModifiers modifiers = {}, bool keys_up_at_drop = false);

    TempDir dir_;
    std::string path_ = dir_ / "test.edc";
    std::unique_ptr<CBrowserApp> app_;
};

/// `path` is below the first root; throws when the tree has no such folder.
QTreeWidgetItem& FolderItemAt(const QTreeWidget& tree, const QString& path);

} // namespace test
