#pragma once

#include "browser/core/document_dialogs.h"
#include "browser/ui/dialogs/selection_scanner.h"
#include "ui/dialogs.h"

class QCheckBox;
class QLayout;
class QToolButton;

namespace velkarn {
class FileListView;
class FolderTree;
} // namespace velkarn

namespace velkarn::browser {

/// "itemSelector": files and folders of one folder on disk, with their totals.
class CItemSelectorDialog final : public Dialog {
public:
    /// The look of the list is kept under `settings_name`, and with `remember_folder` the folder too.
    CItemSelectorDialog(const ItemSelectorRequest& request, const xstring& settings_name,
                        bool remember_folder);

    ItemSelection selection() const;
    void done(int result) override;

private:
    QLayout* NewToolRow();
    QWidget* NewStyleButtons();
    void LoadSettings();
    void SaveSettings() const;
    void ShowFolder();
    void ShowHidden(bool show);
    void SelectByMask(bool select);
    void UpdateSelection();
    void ShowTotals();

    const xstring settings_name_;
    const bool remember_folder_;
    bool show_hidden_ = true;
    FolderTree* tree_;
    FileListView* list_;
    ElidedLabel* folder_;
    QToolButton* up_ = nullptr;
    QLabel* selected_;
    QLabel* totals_;
    QCheckBox* check_box_;
    QPushButton* ok_ = nullptr;
    CSelectionScanner scanner_;
};

} // namespace velkarn::browser
