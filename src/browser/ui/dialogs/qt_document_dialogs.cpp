#include "browser/ui/dialogs/qt_document_dialogs.h"

#include "browser/core/settings.h"
#include "browser/ui/dialogs/comment_dialog.h"
#include "browser/ui/dialogs/destination_folder_dialog.h"
#include "browser/ui/dialogs/filter_dialog.h"
#include "browser/ui/dialogs/item_selector.h"
#include "browser/ui/dialogs/name_dialogs.h"
#include "browser/ui/dialogs/properties_dialog.h"
#include "platform/xdg.h"
#include "ui/file_chooser.h"
#include "ui/runner.h"
#include "ui/text.h"

namespace velkarn::browser {

std::optional<xstring> QtDocumentDialogs::AskItemName(const xstring& title, const xstring& name)
{
    return browser::AskItemName(title, name);
}

CEncryptedFolder* QtDocumentDialogs::AskDestinationFolder(const CBrowserDoc& document)
{
    CDestinationFolderDialog dialog(document);
    return dialog.exec() == QDialog::Accepted ? dialog.folder() : nullptr;
}

std::optional<xstring> QtDocumentDialogs::AskDecryptFolder()
{
    const bool remember = setting::kRememberDecryptDir.Get();
    const xstring last = remember ? setting::kLastDecryptDir.Get() : xstring();
    auto folder = ChooseFolder(Text("BROWSER.TARGET_FOLDER_TITLE"),
                               last.empty() ? xstring::from_native(platform::HomeFolder()) : last);
    if (folder && remember)
        setting::kLastDecryptDir.Set(*folder);
    return folder;
}

std::optional<ItemSelection> QtDocumentDialogs::SelectItems(const ItemSelectorRequest& request)
{
    CItemSelectorDialog dialog(request, u"Velkarn Browser", setting::kRememberSelectedDir.Get());
    return dialog.exec() == QDialog::Accepted ? std::optional(dialog.selection()) : std::nullopt;
}

std::optional<ItemComment> QtDocumentDialogs::EditComment(const CommentRequest& request)
{
    CEditCommentDialog dialog(request);
    return dialog.exec() == QDialog::Accepted ? std::optional(dialog.comment()) : std::nullopt;
}

std::optional<FilterChoice> QtDocumentDialogs::AskFilter(const FilterRequest& request)
{
    CFilterDialog dialog(request);
    return dialog.exec() == QDialog::Accepted ? std::optional(dialog.choice()) : std::nullopt;
}

void QtDocumentDialogs::ShowProperties(CBrowserDoc& document, PropertiesPage page)
{
    CProperties(document, page).exec();
}

void QtDocumentDialogs::RunLong(const std::function<void()>& call)
{
    velkarn::RunLong(call);
}

} // namespace velkarn::browser
