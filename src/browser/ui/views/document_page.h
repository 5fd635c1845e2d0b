#pragma once

#include "browser/core/browser_doc.h"
#include "browser/ui/frame/page.h"

class QSplitter;
class QStackedLayout;

namespace velkarn::browser {

class CBrowserTree;
class CBrowserView;
class CFilteredView;
class StorageView;

/// An open container or backup: its tree and list side by side, or its results. Binds the commands that
/// concern the document as a whole, and keeps the three views in step with it.
class DocumentPage final : public Page, private DocumentObserver {
public:
    explicit DocumentPage(std::shared_ptr<CBrowserDoc> document);
    ~DocumentPage() override;

    CBrowserDoc& document() const { return *document_; }

    /// What the tree leaves unbound is the list's.
    const CommandHandler* FindHandler(Command command) const override;
    MenuSet menu_set() const override;
    const CommandTarget* ActiveView() const override;
    CaptionMode caption_mode() const override;
    void ShowStatus(CBrowserStatusBar& bar) const override;
    QString Title() const override;

private:
    void BindCommands();
    void RestoreTreeWidth();
    void SaveTreeWidth() const;
    const StorageView& CurrentView() const;
    void OnFocusChanged(QWidget* focus);
    bool focusNextPrevChild(bool next) override;

    void OnContentsChanged() override;
    void OnItemChanged(CEncryptedObject& object) override;
    void OnCurrentFolderChanged() override;
    void OnSelectItems(const Objects& objects) override;
    void OnResultsChanged() override;
    void OnViewModeChanged() override;
    void OnStateChanged() override;
    void OnClosing() override;

    std::shared_ptr<CBrowserDoc> document_;
    QStackedLayout* modes_;
    QSplitter* splitter_;
    CBrowserTree* tree_;
    CBrowserView* list_;
    CFilteredView* results_;
    int tree_width_ = 0;
    bool tree_active_ = false;
};

} // namespace velkarn::browser
