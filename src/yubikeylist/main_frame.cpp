#include "yubikeylist/main_frame.h"

#include "base/file_system.h"
#include "base/path.h"
#include "ui/file_clipboard.h"
#include "ui/guard.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "ui/window_state.h"
#include "yubikeylist/file_choices.h"
#include "yubikeylist/settings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>

namespace velkarn::tokmere {
namespace {

constexpr QSize kWindowSize(1060, 520);

} // namespace

CMainFrame::CMainFrame() : recent_(TokmereSettings()), view_(new CTokmereView(document_))
{
    setObjectName("mainFrame");
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(true);
    setCentralWidget(view_);
    AddCommands();
    connect(view_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateFrame(); });
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
        if (!IsBusy() && document_.IsModified() && session.allowsInteraction() && !close())
            session.cancel();
    });

    KeepApplicationLook(TokmereSettings());
    if (!RestoreWindowState(TokmereSettings(), kMainWindowSection, *this))
        resize(kWindowSize.boundedTo(screen()->availableSize() * 0.95));
    ShowDocument();
}

CMainFrame::~CMainFrame()
{
    view_->disconnect(this);
    SaveWindowState(TokmereSettings(), kMainWindowSection, *this);
}

void CMainFrame::OpenDocumentFile(const xstring& path, bool read_only)
{
    if (!CloseDocument())
        return;
    document_.OnOpenDocument(path, read_only);
    ShowDocument();
}

void CMainFrame::CreateDocumentFile(const xstring& path)
{
    document_.OnNewDocument(path);
    ShowDocument();
}

void CMainFrame::OnFileNew()
{
    const auto path = CloseDocument() ? ChooseNewList() : std::nullopt;
    if (!path)
        return;
    if (!PathExists(*path))
        CreateDocumentFile(*path);
    else if (AskOkCancel(Text("BROWSER.WARN_FILE_EXISTS", *path)))
        OpenDocumentFile(*path);
}

void CMainFrame::OnFileOpen()
{
    bool read_only = false;
    const auto path = CloseDocument() ? ChooseListToOpen(read_only) : std::nullopt;
    if (!path)
        return;
    if (PathExists(*path))
        OpenDocumentFile(*path, read_only);
    else if (AskOkCancel(Text("BROWSER.WARN_FILE_NOT_FOUND", *path)))
        CreateDocumentFile(*path);
}

void CMainFrame::OnFileExport()
{
    const auto path = ChooseDumpToWrite();
    if (!path)
        return;
    try {
        document_.Export(*path);
    } catch (const generic_error& error) {
        // The dump is written for the key checks of the other programs, which speak as the key manager.
        if (!error.is_user_abort())
            ShowError(ToQt(error.message()), Text("KM.TITLE"));
    }
}

void CMainFrame::SaveUnattended()
{
    RunGuarded([this] { document_.SaveUnattended(); });
    ShowDocument();
}

bool CMainFrame::CloseDocument()
{
    if (!document_.SaveModified())
        return false;
    ShowDocument();
    return true;
}

void CMainFrame::ShowDocument()
{
    if (document_.is_open())
        recent_.Add(document_.path());
    RunGuarded([this] { view_->OnInitialUpdate(); });
    UpdateFrame();
}

void CMainFrame::UpdateFrame()
{
    for (const auto& [action, enabled] : enabling_rules_)
        action->setEnabled(enabled());

    const xstring name = GetFileName(document_.path());
    const QString shown = document_.read_only() ? Text("KM.YUBILIST_READ_ONLY_NAME", name) : ToQt(name);
    const QString program = Text("KM.TOKMERE_TITLE");
    setWindowTitle(document_.is_open() ? shown + (document_.IsModified() ? "* - " : " - ") + program
                                       : program);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    bool closed = false;
    RunGuarded([&] { closed = !IsBusy() && CloseDocument(); });
    event->setAccepted(closed);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->setAccepted(!IsBusy() && HasFilePaths(event->mimeData()));
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const std::vector<xstring> paths = FilePathsOf(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->setAccepted(!paths.empty());
    // Later, so that the source is not kept waiting while the user is asked for the key.
    if (!paths.empty())
        WhenIdle(this, [this, path = paths.front()] { OpenDocumentFile(path); });
}

} // namespace velkarn::tokmere
