#pragma once

#include "yubikeylist/document.h"

#include <QTreeWidget>

#include <functional>

namespace velkarn::tokmere {

/// A row for each record, and the commands that change the list. A command that fails midway leaves the rows
/// and the document's modified flag true to what was written.
class CTokmereView : public QTreeWidget {
public:
    explicit CTokmereView(CTokmereDoc& document);
    ~CTokmereView() override;

    /// Shows the document's list afresh.
    void OnInitialUpdate();

    void OnAddUsb();
    void OnAddDump();
    void OnAddLog();
    void OnDelete();
    void OnEdit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Row;

    void AddRecords(const char* icon, const std::function<void()>& add);
    void AddRow(const Guid& identifier, const char* icon);

    CTokmereDoc& document_;
    /// Painting must not ask the document, which a worker may be changing.
    QString hint_;
};

} // namespace velkarn::tokmere
