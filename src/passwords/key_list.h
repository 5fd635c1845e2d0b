#pragma once

#include "passwords/database/records.h"

#include <QTreeWidget>

#include <functional>

namespace velkarn::passwords {

/// How a folder appears in the windows.
struct FolderLook {
    const char* name; ///< Of its list.
    const char* title_key;
    const char* icon;
    const char* editor_title_key;
};

const FolderLook& LookOf(FolderType folder);

/// Items of one folder, by type and name.
class CKeyList : public QTreeWidget {
public:
    CKeyList(FolderType folder, bool with_type);

    FolderType folder() const { return folder_; }
    void FillList(const KeyDatabase& database, const std::vector<KEY_ELEMENT>& rows,
                  const std::vector<KEY_ELEMENT>& selected);
    std::vector<KEY_ELEMENT> Selection() const;

    /// Lets the selected row be dragged as the data that `make` gives; null for a row that may not leave.
    void SetDragSource(std::function<QMimeData*()> make);

private:
    void startDrag(Qt::DropActions) override;

    FolderType folder_;
    std::function<QMimeData*()> drag_source_;
};

} // namespace velkarn::passwords
