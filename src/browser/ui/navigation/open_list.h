#pragma once

#include <QListWidget>

namespace velkarn::browser {

class CBrowserDoc;

/// One tall row for each open container or backup, in the order of their names.
class COpenList final : public QListWidget {
public:
    COpenList();
    ~COpenList() override;

    // None of these three activates a document.
    /// Selects the new row.
    void AddDocument(const CBrowserDoc& document);
    /// Selects the row that takes its place.
    void RemoveDocument(const CBrowserDoc& document);
    void SelectDocument(const CBrowserDoc& document);
    /// After the state, the statistics or the comment of a document changed.
    void Refresh();

    /// Shows the selected document, or else the start page.
    void ActivateSelection();

private:
    int RowOf(const CBrowserDoc& document) const;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace velkarn::browser
