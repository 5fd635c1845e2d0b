#pragma once

#include "base/xstring.h"

#include <QTreeWidget>

#include <map>

namespace velkarn::browser {

/// Every container that was found, opened or created. Those that are not open are dimmed. A path that is not
/// listed is passed over.
class CKnownList final : public QTreeWidget {
public:
    CKnownList();
    ~CKnownList() override;

    bool Contains(const xstring& path) const { return rows_.contains(path); }
    /// For a path that is listed already, only looks again whether it is open.
    void AddItem(const xstring& path);
    void RemoveItem(const xstring& path);
    void RemoveItemsBelow(const xstring& folder);
    void SelectItem(const xstring& path);
    /// Without a comment, the row shows the folder.
    void SetItemComment(const xstring& path, const xstring& comment);
    void UpdateAllOpenStates();

    /// Shows the selected container if it is open, else the first that is, else the start page.
    void ActivateSelection();

private:
    void UpdateOpenState(QTreeWidgetItem& row);
    void Open(const QTreeWidgetItem* row);
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    std::map<xstring, QTreeWidgetItem*> rows_;
};

} // namespace velkarn::browser
