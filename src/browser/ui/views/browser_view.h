#pragma once

#include "browser/ui/views/view_base.h"

namespace velkarn::browser {

/// The list beside the tree: the current folder of a container or a backup.
class CBrowserView final : public CBrowserViewBase {
public:
    explicit CBrowserView(CBrowserDoc& document);

    /// Shows the document's current folder as it is now.
    void ShowFolder();

private:
    /// What can be done without a selection. A file open read-only takes nothing in, and gives out only
    /// what is selected.
    CaptionMode IdleCaptionMode() const override
    {
        return document_.IsReadOnly() ? CaptionMode::Decrypt : CaptionMode::Encrypt;
    }
    MenuItems EditingMenuItems() const override;
    void OnOpen(int item) override;

    /// Only compared: the folder may have gone.
    const CEncryptedFolder* shown_ = nullptr;
};

} // namespace velkarn::browser
