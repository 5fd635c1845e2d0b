#include "yubikeylist/document.h"

#include "base/file_system.h"
#include "base/path.h"
#include "suite/velkarn_error.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

namespace velkarn::tokmere {

void CTokmereDoc::OnNewDocument(const xstring& path)
{
    RunLong([&] { list_.create(path); });
    path_ = path;
}

void CTokmereDoc::OnOpenDocument(const xstring& path, bool read_only)
{
    RunLong([&] { list_.open(path, read_only ? OpenMode::ReadOnly : OpenMode::Update); });
    path_ = path;
    read_only_ = read_only;
}

bool CTokmereDoc::SaveModified()
{
    const Answer answer =
        modified_ ? Ask(Text("KM.YUBILIST_QUE_SAVE", GetFileName(path_)), Choices::YesNoCancel) : Answer::No;
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::Yes)
        RunLong([&] { list_.close(); });
    *this = {};
    return true;
}

void CTokmereDoc::SaveUnattended()
{
    if (modified_)
        RunLong([&] { list_.close(); });
    *this = {};
}

void CTokmereDoc::Export(const xstring& path) const
{
    if (IsSameFile(path, path_))
        throw velkarn_error("KM.YUBILIST_ERR_EXPORT_OVER_LIST", path);
    RunLong([&] { list_.export_dump(path, IfExists::Replace); });
}

} // namespace velkarn::tokmere
