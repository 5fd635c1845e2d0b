#pragma once

#include "base/xstring.h"

#include <QTreeWidget>

#include <functional>

namespace velkarn {

/// The file system's folders below the places of ui/places.h. A folder is read when it is expanded, and again
/// at each expansion. Paths have no trailing "/", except for the root; the top node's is empty. Handlers are
/// guarded. Derive from it for drags and drops.
class FolderTree : public QTreeWidget {
public:
    struct Options {
        bool show_hidden = true;
        /// Lists links to folders too; leave it off where links count as files.
        bool show_links = false;
        /// Expands the folder that becomes current, and collapses the one left for another branch.
        bool follow_selection = false;
    };

    explicit FolderTree(const Options& options, QWidget* parent = nullptr);

    xstring CurrentFolder() const;
    /// Nothing over empty space.
    std::optional<xstring> FolderAt(const QPoint& viewport_point) const;
    /// Makes a folder current, under the nearest place. One that the tree does not hold selects the top, and
    /// gives false.
    bool SelectFolder(const xstring& path);
    void SelectParent();
    /// Called whenever another folder has become current, by whatever means.
    void OnFolderChanged(std::function<void(const xstring& path)> handler);

    /// Reads the places and the expanded folders again. The places also follow the mount table by themselves.
    void Refresh();
    void SetShowHidden(bool show);

    /// Gives each folder a mark. `mark_of` is asked when a folder appears and by RefreshMarks, never while
    /// painting. The marks are refreshed after `on_clicked`.
    void SetMarks(std::function<QIcon(const xstring& path)> mark_of,
                  std::function<void(const xstring& path)> on_clicked);
    void RefreshMarks();

    /// Only up and down: scrolling sideways to a deep folder would hide the start of every other name.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void Fill(QTreeWidgetItem* item);
    void Refill(QTreeWidgetItem* item);
    void Mark(QTreeWidgetItem* item);
    QTreeWidgetItem* Find(const QString& path);
    void Collapsed(QTreeWidgetItem* item);
    void CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void WatchMounts();

    Options options_;
    QTreeWidgetItem* top_;
    std::function<void(const xstring&)> on_folder_changed_;
    std::function<QIcon(const xstring&)> mark_of_;
};

} // namespace velkarn
