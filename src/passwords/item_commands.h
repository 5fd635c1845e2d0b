#pragma once

#include "passwords/database/database_file.h"

class QMimeData;

/// The commands of the Edit menu, with their questions.
namespace velkarn::passwords {

/// Asks for the secret of the folder's kind, then for the name and the rights. Returns the item, if one was
/// added.
std::optional<KEY_ELEMENT> AddNewItem(DatabaseFile& database, FolderType folder);
void EditItem(DatabaseFile& database, KEY_ELEMENT id);
void AskAndDeleteItem(DatabaseFile& database, KEY_ELEMENT id);

/// A master key never leaves by itself; the server adds it to the keys that do.
bool MayHandOver(const KeyDatabase& database, KEY_ELEMENT id);
/// The item's reference, and for an insecure password its text too.
QMimeData* CreateDataSource(const KeyDatabase& database, KEY_ELEMENT id);

} // namespace velkarn::passwords
