#include "browser/core/container_doc.h"

#include "suite/catalogue.h"
#include "suite/options.h"

namespace velkarn::browser {

xstring CContainerDoc::GetKindText() const
{
    return GetMessageText("COMMON.ENCRYPTED_DATA");
}

Sources CContainerDoc::GetDefaultDropEffect() const
{
    return GetBooleanOption(BooleanOption::KeepSourceFiles) ? Sources::Keep : Sources::Shred;
}

void CContainerDoc::OnEditEncrypt()
{
    SelectAndAdd("BROWSER.ENCRYPT_ITEMS_TITLE", GetDefaultDropEffect(),
                 std::bind_front(&CBrowserDoc::EncryptItems, this));
}

} // namespace velkarn::browser
