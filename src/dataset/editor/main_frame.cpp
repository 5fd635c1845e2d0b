#include "dataset/editor/main_frame.h"

#include "base/file_system.h"
#include "base/settings_store.h"
#include "dataset/editor/background.h"
#include "dataset/editor/child_frame.h"
#include "dataset/editor/dataset_dialogs.h"
#include "dataset/editor/settings.h"
#include "suite/folders.h"
#include "suite/installation.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "ui/window_state.h"
#include "ui/windows.h"

#include <QCloseEvent>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace velkarn::dastrel {
namespace {

constexpr QSize kWindowSize(1000, 800);

} // namespace

CMainFrame::CMainFrame()
    : recent_(DastrelSettings()), client_(new QStackedWidget), tabs_(Named(new QTabWidget, "documents"))
{
    setObjectName("mainFrame");
    setContextMenuPolicy(Qt::NoContextMenu);
    KeepApplicationLook(DastrelSettings());
    tabs_->setDocumentMode(true);
    tabs_->setTabsClosable(true);
    tabs_->setMovable(true);
    client_->addWidget(new Background);
    client_->addWidget(tabs_);
    setCentralWidget(client_);
    AddCommands();
    AddDocumentMenu();

    connect(tabs_, &QTabWidget::currentChanged, this, [this] { UpdateFrame(); });
    connect(tabs_, &QTabWidget::tabCloseRequested, this,
            [this](int tab) { RunGuarded([&] { CloseDocument(tab); }); });
    UpdateFrame();
    resize(kWindowSize.boundedTo(screen()->availableSize() * 0.95));
}

CMainFrame::~CMainFrame()
{
    tabs_->disconnect(this);
}

void CMainFrame::AddDocumentMenu()
{
    auto* menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (int tab = 0; tab < tabs_->count(); ++tab) {
            QAction* entry =
                menu->addAction(tabs_->tabText(tab), this, [this, tab] { tabs_->setCurrentIndex(tab); });
            entry->setCheckable(true);
            entry->setChecked(tab == tabs_->currentIndex());
        }
    });
    auto* button = Named(new QToolButton, "documentMenu");
    button->setIcon(Icon("view-list-text"));
    button->setToolTip(Text("DASTREL.TOOLTIP_DOCUMENTS"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    tabs_->setCornerWidget(button);
}

void CMainFrame::OnFileNew()
{
    const auto kind = AskNewDatasetType();
    if (!kind)
        return;
    if (kind == dslib::DatasetFile::FilesetScript)
        return AddDocument(
            std::make_unique<CFilesetDoc>(GetMessageText("DASTREL.NEW_FILESET", ++new_filesets_)));
    dslib::backup_job job{.naming = dslib::naming::name_date};
    RunGuarded([&] { job.target_dir = GetBackupTargetDir(); });
    AddDocument(std::make_unique<CBackupDoc>(GetMessageText("DASTREL.NEW_BACKUP", ++new_backups_), job));
}

void CMainFrame::OpenDocumentFile(const xstring& path)
{
    for (int tab = 0; tab < tabs_->count(); ++tab)
        if (IsSameFile(ChildAt(tab)->document().path(), path))
            return tabs_->setCurrentIndex(tab);
    AddDocument(LoadDocument(path));
}

void CMainFrame::OnToolsSettings()
{
    RunLong(OpenCryptoSettings);
    ForceForegroundWindow(this);
    ReloadAllSettings();
}

void CMainFrame::AddDocument(std::unique_ptr<CDastrelDoc> document)
{
    const auto on_title_changed = [this, &shown = *document, listed = document->path()]() mutable {
        if (shown.path() != listed)
            recent_.Add(listed = shown.path());
        UpdateFrame();
    };
    auto* child = new CChildFrame(std::move(document));
    child->document().OnTitleChanged(on_title_changed);
    tabs_->setCurrentIndex(tabs_->addTab(child, {}));
    child->setFocus();
    if (!child->document().path().empty())
        recent_.Add(child->document().path());
    UpdateFrame();
}

bool CMainFrame::CloseDocument(int tab)
{
    CChildFrame* child = ChildAt(tab);
    if (child->document().IsModified())
        tabs_->setCurrentIndex(tab);
    if (!child->SaveModified())
        return false;
    tabs_->removeTab(tab);
    delete child;
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    bool may_close = !IsBusy();
    RunGuarded([&] {
        for (int tab = 0; may_close && tab < tabs_->count(); ++tab) {
            may_close = false;
            tabs_->setCurrentIndex(tab);
            may_close = ChildAt(tab)->SaveModified();
        }
    });
    event->setAccepted(may_close);
}

void CMainFrame::SaveAllUnattended()
{
    for (int tab = 0; tab < tabs_->count(); ++tab)
        RunGuarded([&] { ChildAt(tab)->SaveUnattended(); });
}

CChildFrame* CMainFrame::ChildAt(int tab) const
{
    return static_cast<CChildFrame*>(tabs_->widget(tab));
}

CChildFrame* CMainFrame::ActiveChild() const
{
    return ChildAt(tabs_->currentIndex());
}

void CMainFrame::UpdateFrame()
{
    for (int tab = 0; tab < tabs_->count(); ++tab) {
        const CDastrelDoc& document = ChildAt(tab)->document();
        tabs_->setTabText(tab, EscapeMnemonics(ToQt(document.Title())));
        tabs_->setTabToolTip(tab, document.path().empty() ? QString() : PlainToolTip(ToQt(document.path())));
    }
    const CChildFrame* child = ActiveChild();
    const QString program = Text("DASTREL.TITLE");
    setWindowTitle(child ? ToQt(child->document().Title()) + " - " + program : program);
    client_->setCurrentIndex(child ? 1 : 0);
    for (QAction* command : document_commands_)
        command->setEnabled(child);
    save_->setEnabled(child && child->document().IsModified());
}

} // namespace velkarn::dastrel
