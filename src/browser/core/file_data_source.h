#pragma once

#include "browser/core/encrypted_object.h"

class QMimeData;

namespace velkarn::browser {

/// Items of one document for the clipboard or a drag, which takes the object over. Nothing is decrypted until
/// a receiver asks for the files; the copies are shredded when the document ends, and it then offers none.
QMimeData* CreateFileDataSource(const Objects& objects);
/// Containers refuse such data, whichever Browser it comes from.
bool IsFileDataSource(const QMimeData* data);

} // namespace velkarn::browser
