#include "shred/reach.h"

#include "base/check.h"
#include "platform/beneath.h"
#include "platform/file_io.h"
#include "suite/catalogue.h"

namespace velkarn::shredding_queue {

object_replaced::object_replaced() : app_error(LookupMessage("COMMON.SHRED_REPLACED")) {}

std::unique_ptr<generic_error> object_replaced::clone() const
{
    return std::make_unique<object_replaced>(*this);
}

platform::Result<platform::Descriptor> OpenRecordFolder(const xstring& folder)
{
    auto root = platform::EnterFolder("/");
    if (!root)
        return root;
    const std::string path = folder.native();
    std::string_view relative = path;
    while (relative.starts_with('/'))
        relative.remove_prefix(1);
    while (relative.ends_with('/'))
        relative.remove_suffix(1);
    // A folder that can be passed through but not listed still lets its objects be renamed and removed.
    return platform::OpenFolderBeneath(root->get(), relative, platform::FolderUse::Enter);
}

platform::Descriptor ReachRecordFolder(const xstring& folder)
{
    auto opened = OpenRecordFolder(folder);
    // EXDEV would mean ".." in a folder of the queues, which damage alone could put there.
    if (opened.error() == ELOOP || opened.error() == EXDEV)
        throw object_replaced();
    return Check(std::move(opened), u"Shredding Engine : ", folder);
}

} // namespace velkarn::shredding_queue
