#pragma once

#include "browser/core/document_dialogs.h"

namespace velkarn::browser {

/// The documents' questions as modal dialogs. GUI thread.
class QtDocumentDialogs final : public DocumentDialogs {
public:
    std::optional<xstring> AskItemName(const xstring& title, const xstring& name) override;
    CEncryptedFolder* AskDestinationFolder(const CBrowserDoc& document) override;
    std::optional<xstring> AskDecryptFolder() override;
    std::optional<ItemSelection> SelectItems(const ItemSelectorRequest& request) override;
    std::optional<ItemComment> EditComment(const CommentRequest& request) override;
    std::optional<FilterChoice> AskFilter(const FilterRequest& request) override;
    void ShowProperties(CBrowserDoc& document, PropertiesPage page) override;
    void RunLong(const std::function<void()>& call) override;
};

} // namespace velkarn::browser
