#include "browser/ui/views/document_page.h"

#include "base/path.h"
#include "browser/core/backup_doc.h"
#include "browser/core/settings.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/frame/status_bar.h"
#include "browser/ui/views/browser_tree.h"
#include "browser/ui/views/browser_view.h"
#include "browser/ui/views/document_drop.h"
#include "browser/ui/views/filtered_view.h"
#include "ui/text.h"

#include <QApplication>
#include <QSplitter>
#include <QStackedLayout>

namespace velkarn::browser {
namespace {

constexpr char16_t kSection[] = u"Views\\Container";
constexpr char16_t kTreeWidth[] = u"Tree Width";
constexpr char16_t kTreeMinWidth[] = u"Tree Min Width";
constexpr int kDefaultTreeWidth = 200;
constexpr int kDefaultTreeMinWidth = 66;

} // namespace

DocumentPage::DocumentPage(std::shared_ptr<CBrowserDoc> document)
    : document_(std::move(document)), modes_(new QStackedLayout(this)), splitter_(new QSplitter),
      tree_(new CBrowserTree(*document_)), list_(new CBrowserView(*document_)),
      results_(new CFilteredView(*document_))
{
    setObjectName("documentPage");
    splitter_->addWidget(tree_);
    splitter_->addWidget(list_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    RestoreTreeWidth();
    modes_->addWidget(splitter_);
    modes_->addWidget(results_);
    setFocusProxy(list_);

    connect(splitter_, &QSplitter::splitterMoved, this, [this] { tree_width_ = tree_->width(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* focus) { OnFocusChanged(focus); });
    BindCommands();
    document_->AddObserver(*this);
    OnContentsChanged();
}

DocumentPage::~DocumentPage()
{
    qApp->disconnect(this);
    document_->RemoveObserver(*this);
    SaveTreeWidth();
    // The views refer to the document, which may go with this page.
    delete results_;
    delete splitter_;
}

void DocumentPage::RestoreTreeWidth()
{
    tree_width_ = BrowserSettings().GetInt(kSection, kTreeWidth, kDefaultTreeWidth);
    tree_->setMinimumWidth(
        std::max(1, BrowserSettings().GetInt(kSection, kTreeMinWidth, kDefaultTreeMinWidth)));
    splitter_->setSizes({tree_width_, tree_width_});
}

void DocumentPage::SaveTreeWidth() const
{
    BrowserSettings().WriteInt(kSection, kTreeWidth, tree_width_);
    BrowserSettings().WriteInt(kSection, kTreeMinWidth, tree_->minimumWidth());
}

void DocumentPage::BindCommands()
{
    CBrowserDoc* doc = document_.get();
    const auto bind = [this]<class Doc, class Base>(Command command, Doc* target, void (Doc::*run)(),
                                                    bool (Base::*enabled)() const) {
        Bind(
            command, [=] { (target->*run)(); }, [=] { return (target->*enabled)(); });
    };
    Bind(Command::FileClose, [doc] { doc->OnCloseDocument(); });
    bind(Command::FileCompress, doc, &CBrowserDoc::OnFileCompress, &CBrowserDoc::CanCompress);
    bind(Command::FileDiscard, doc, &CBrowserDoc::OnFileDiscard, &CBrowserDoc::CanDiscard);
    bind(Command::FileProperties, doc, &CBrowserDoc::OnFileProperties, &CBrowserDoc::IsOpen);
    bind(Command::Encrypt, doc, &CBrowserDoc::OnEditEncrypt, &CBrowserDoc::CanEncrypt);
    bind(Command::Filter, doc, &CBrowserDoc::OnViewFilter, &CBrowserDoc::CanFilter);
    bind(Command::FindDuplicates, doc, &CBrowserDoc::OnViewFindDuplicates, &CBrowserDoc::CanFilter);
    bind(Command::ShowDeleted, doc, &CBrowserDoc::OnViewShowDeleted, &CBrowserDoc::CanShowDeleted);
    if (auto* backup = dynamic_cast<CBackupDoc*>(doc)) {
        bind(Command::Backup, doc, &CBrowserDoc::OnEditEncrypt, &CBrowserDoc::CanEncrypt);
        bind(Command::BackupHere, backup, &CBackupDoc::OnEditBackupHere, &CBackupDoc::CanBackupHere);
        bind(Command::Refresh, backup, &CBackupDoc::OnEditRefresh, &CBackupDoc::CanRefresh);
    }

    // These act on the current folder, so their shortcuts must not work while the results hide it.
    Bind(
        Command::NewFolder, [doc] { doc->OnEditNewFolder(); },
        [doc] { return doc->IsNormalMode() && doc->CanCreateFolder(); });
    Bind(
        Command::ParentFolder, [doc] { doc->OnViewParentFolder(); },
        [doc] { return doc->IsNormalMode() && doc->CanGoToParent(); });
    Bind(
        Command::Paste, [doc] { PasteInto(*doc); },
        [doc] { return doc->IsNormalMode() && CanPasteInto(*doc); });

    for (const bool normal : {true, false})
        Bind(
            normal ? Command::NormalView : Command::FilteredView, [=] { doc->SetNormalMode(normal); },
            [=] { return doc->CanSwitchViewMode(); }, [=] { return doc->IsNormalMode() == normal; });
}

const CommandHandler* DocumentPage::FindHandler(Command command) const
{
    const CommandHandler* own = Page::FindHandler(command);
    return own || !document_->IsNormalMode() ? own : list_->FindHandler(command);
}

MenuSet DocumentPage::menu_set() const
{
    if (document_->IsBackup())
        return document_->IsNormalMode() ? MenuSet::Backup : MenuSet::BackupResults;
    return document_->IsNormalMode() ? MenuSet::Container : MenuSet::ContainerResults;
}

const StorageView& DocumentPage::CurrentView() const
{
    if (!document_->IsNormalMode())
        return *results_;
    if (tree_active_)
        return *tree_;
    return *list_;
}

const CommandTarget* DocumentPage::ActiveView() const
{
    return &CurrentView().commands();
}

CaptionMode DocumentPage::caption_mode() const
{
    return CurrentView().caption_mode();
}

void DocumentPage::ShowStatus(CBrowserStatusBar& bar) const
{
    const ItemCounts counts = CurrentView().CountSelection();
    bar.ShowDocumentState(document_.get());
    bar.ShowSelection(counts.folders, counts.files, counts.size);
}

QString DocumentPage::Title() const
{
    return ToQt(GetFileName(document_->path())) + (document_->IsModified() ? " *" : "");
}

void DocumentPage::OnFocusChanged(QWidget* focus)
{
    if (!focus || !splitter_->isAncestorOf(focus))
        return;
    tree_active_ = focus == tree_;
    MainFrame().UpdateStatusBar();
}

bool DocumentPage::focusNextPrevChild(bool next)
{
    // Tab goes back and forth between the two panes; Shift+Tab leads out of them.
    if (!next || !document_->IsNormalMode())
        return Page::focusNextPrevChild(next);
    if (!tree_->hasFocus()) {
        tree_->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (list_->SelectedItems().empty() && list_->ItemCount() > 0)
        list_->SelectItems({list_->SortedItems().front()});
    list_->setFocus(Qt::TabFocusReason);
    return true;
}

void DocumentPage::OnContentsChanged()
{
    tree_->Rebuild();
    list_->ShowFolder();
    results_->ShowResults(ItemList::Scroll::Keep);
}

void DocumentPage::OnItemChanged(CEncryptedObject& object)
{
    if (!object.IsFile())
        tree_->Rebuild();
    list_->RedrawObject(object);
    results_->RedrawObject(object);
}

void DocumentPage::OnCurrentFolderChanged()
{
    tree_->SelectCurrentFolder();
    list_->ShowFolder();
}

void DocumentPage::OnSelectItems(const Objects& objects)
{
    list_->SelectObjects(objects);
    // The next command is meant for what has just been selected.
    tree_active_ = false;
    if (document_->IsNormalMode())
        list_->setFocus();
}

void DocumentPage::OnResultsChanged()
{
    results_->ShowResults(ItemList::Scroll::ToTop);
}

void DocumentPage::OnViewModeChanged()
{
    const bool normal = document_->IsNormalMode();
    modes_->setCurrentWidget(normal ? static_cast<QWidget*>(splitter_) : results_);
    setFocusProxy(normal ? static_cast<QWidget*>(list_) : results_);
    setFocus();
    MainFrame().UpdateStatusBar();
}

void DocumentPage::OnStateChanged()
{
    MainFrame().UpdateStatusBar();
}

void DocumentPage::OnClosing()
{
    tree_->Clear();
    list_->Clear();
    results_->Clear();
}

} // namespace velkarn::browser
