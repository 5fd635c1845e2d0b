#pragma once

#include <functional>

class QPoint;
class QWidget;

/// Files that come into a document from outside.
namespace velkarn::browser {

class CBrowserDoc;
class CEncryptedFolder;

using FolderAtPoint = std::function<CEncryptedFolder*(const QPoint& point)>;

/// Dropped files go into the current folder. With `folder_at`, a drop needs a folder under it, makes that
/// the current one, and copies unless the user asks for a move.
void AcceptDropsInto(CBrowserDoc& document, QWidget* viewport, FolderAtPoint folder_at = {});

bool CanPasteInto(const CBrowserDoc& document);
/// Files that were cut are shredded when the document closes.
void PasteInto(CBrowserDoc& document);

} // namespace velkarn::browser
