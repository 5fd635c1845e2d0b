#pragma once

#include "browser/ui/views/view_base.h"

namespace velkarn::browser {

/// The files that a filter, the search for duplicates or Show Deleted has found, from any folder.
class CFilteredView final : public CBrowserViewBase {
public:
    explicit CFilteredView(CBrowserDoc& document);

    /// Shows the document's results as they are now.
    void ShowResults(Scroll scroll);

private:
    bool CanLocate() const { return OnlySelected() && !ShowsDeleted(); }

    bool ShowsDeleted() const override { return document_.ResultsAreDeleted(); }
    CaptionMode IdleCaptionMode() const override { return CaptionMode::FilterContents; }
    MenuItems EditingMenuItems() const override;
    MenuItems FilterMenuItems() const override;
};

} // namespace velkarn::browser
