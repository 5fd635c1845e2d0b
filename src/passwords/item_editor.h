#pragma once

#include "passwords/database/editing.h"

namespace velkarn::passwords {

struct EditedItem {
    FolderType folder;
    std::optional<KEY_ELEMENT> id; ///< Nothing for a new item.
    ItemProperties properties;
    xstring strength; ///< Of a new password.
};

/// Shows the dialog "itemEditor", which has the rows that the item's kind needs. It never shows or changes a
/// secret. Nothing when it is cancelled.
std::optional<ItemProperties> RunItemEditor(const KeyDatabase& database, const EditedItem& item);

} // namespace velkarn::passwords
