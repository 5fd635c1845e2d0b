#include "browser/ui/app/browser_app.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "browser/core/backup_doc.h"
#include "browser/core/container_doc.h"
#include "browser/core/editor/view_files.h"
#include "browser/core/messages.h"
#include "browser/core/scanner/scan_settings.h"
#include "browser/core/scanner/scanner.h"
#include "browser/core/settings.h"
#include "browser/core/thumbnails/thumbnailer.h"
#include "browser/ui/app/app_commands.h"
#include "browser/ui/app/drive_watcher.h"
#include "browser/ui/app/inactivity_timer.h"
#include "browser/ui/dialogs/options_general_dialog.h"
#include "browser/ui/dialogs/qt_document_dialogs.h"
#include "browser/ui/dialogs/scan_dialogs.h"
#include "browser/ui/explorer/explorer_page.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/navigation/known_list.h"
#include "browser/ui/navigation/open_list.h"
#include "components/key_identifiers.h"
#include "keys/key_callback.h"
#include "ui/guard.h"
#include "ui/runner.h"
#include "ui/windows.h"

#include <QApplication>

#include <algorithm>

namespace velkarn::browser {
namespace {

CBrowserApp* the_app = nullptr;

} // namespace

CBrowserApp& BrowserApp()
{
    return *the_app;
}

CBrowserApp::CBrowserApp()
    : scanner_(std::make_unique<CScanner>(
          [this](const xstring& path) { PostToGui(this, [this, path] { RegisterKnownContainer(path); }); })),
      thumbnailer_(std::make_unique<CThumbnailer>()), dialogs_(std::make_unique<QtDocumentDialogs>()),
      frame_(std::make_unique<CMainFrame>()),
      inactivity_timer_(std::make_unique<InactivityTimer>([this] { Lock(); }))
{
    the_app = this;
    RunGuarded([this] { scanner_->QueueSources(); });
    scanner_->Start();
    BindApplicationCommands(*this);
    for (const xstring& path : recent_.paths())
        RegisterKnownContainer(path);
    AddExplorer(*frame_);
    frame_->SelectStartTab();
    WatchDrives();
    SetInactivityInterval(BrowserSettings().GetInt(kGeneralSection, u"Inactivity Interval", 0));
}

CBrowserApp::~CBrowserApp()
{
    for (const auto& [path, document] : documents_)
        document->RemoveObserver(*this);
    frame_.reset();
    documents_.clear();
    recent_.Save();
    the_app = nullptr;
}

void CBrowserApp::WatchDrives()
{
    const auto scan = [this](const xstring& point) {
        if (!setting::kTrackRemovables.Get())
            return;
        scanner_->AddFolder(point, ScanDepth::Tree, DontScanList::Ignore);
        scanner_->Start();
    };
    new DriveWatcher(frame_.get(), scan,
                     [this](const xstring& point) { frame_->known_list().RemoveItemsBelow(point); });
}

void CBrowserApp::OpenContainerFile(const xstring& given_path, bool read_only)
{
    frame_->commands().Run([&] {
        const xstring path = NormalPath(given_path);
        if (const CBrowserDoc* open = FindDocument(path)) {
            frame_->open_list().SelectDocument(*open);
            return frame_->SelectNavigationTab(NavigationTab::OpenContainers);
        }
        if (!PathExists(path)) {
            frame_->known_list().RemoveItem(path);
            throw win_error(ErrorCode::FileNotFound, path + u" : ");
        }
        const bool backup = ReadStorageProperties(path)->Has(storage_attribute::kBackup);
        OpenDocument(path, backup ? StorageKind::Backup : StorageKind::Container, read_only);
    });
}

void CBrowserApp::CreateContainerFile(const xstring& path, StorageKind kind)
{
    frame_->commands().Run([&] { OpenDocument(NormalPath(path), kind, false); });
}

void CBrowserApp::OpenDocument(const xstring& path, StorageKind kind, bool read_only)
{
    std::shared_ptr<CBrowserDoc> document;
    if (kind == StorageKind::Backup)
        document = std::make_shared<CBackupDoc>(*dialogs_);
    else
        document = std::make_shared<CContainerDoc>(*dialogs_);
    KeyPolicy keys{.required_rights = key_rights::kDecrypt, .raw_binary_keys = true};
    if (setting::kCachePasswords.Get())
        keys.caches = {&key_cache_};
    if (!document->OnOpenDocument(path, MakeKeyCallback(keys), read_only))
        return;

    documents_[path] = document;
    document->AddObserver(*this);
    recent_.Add(path);
    scanner_->AddFolder(GetFileDir(path), ScanDepth::Folder);
    scanner_->Start();
    // A new file need not be on disk before its first commit.
    if (!RegisterKnownContainer(path) && !PathExists(path))
        frame_->known_list().AddItem(path);
    frame_->known_list().SelectItem(path);
    frame_->known_list().SetItemComment(path, document->info().comment);
    frame_->AddDocument(document);
    if (frame_->GetActiveNavigationTab() == NavigationTab::Folders)
        frame_->SelectNavigationTab(NavigationTab::OpenContainers);
    frame_->ActivePage().setFocus();
}

CBrowserDoc* CBrowserApp::FindDocument(const xstring& path) const
{
    for (const auto& [open_path, document] : documents_)
        if (open_path == path || IsSameFile(open_path, path))
            return document.get();
    return nullptr;
}

std::vector<xstring> CBrowserApp::OpenPaths() const
{
    std::vector<xstring> paths;
    for (const auto& [path, document] : documents_)
        paths.push_back(path);
    return paths;
}

void CBrowserApp::CloseAll(CloseMode mode)
{
    // A copy, since each close takes its document out of the map.
    for (const auto& [path, document] : std::map(documents_))
        document->OnCloseDocument(mode);
}

void CBrowserApp::EndWithoutDisplay()
{
    const bool calls_ended = EndLongCallsWithoutEvents();
    if (calls_ended)
        FinishEditsUnattended();
    // Those whose commands are still on the stack too: they can never go on.
    for (const auto& [path, document] : std::map(documents_))
        if (calls_ended || !document->IsBusy())
            document->OnCloseDocument(CloseMode::Quiet);
    // The process ends with these, and nothing else would say what became of their changes.
    for (const auto& [path, document] : documents_)
        document->RecordChangesAsLost(GetMessageText("BROWSER.CHANGES_LOST_AT_END"));
    ForgetKeys();
    // Qt ends the process once the last words are said, without the destructor.
    recent_.Save();
}

void CBrowserApp::OnStateChanged()
{
    frame_->open_list().Refresh();
    for (const auto& [path, document] : documents_)
        frame_->known_list().SetItemComment(path, document->info().comment);
}

void CBrowserApp::OnClosed(CBrowserDoc& document)
{
    document.RemoveObserver(*this);
    documents_.erase(document.path());
    if (!PathExists(document.path()))
        frame_->known_list().RemoveItem(document.path());
    frame_->RemoveDocument(document);
}

bool CBrowserApp::RegisterKnownContainer(const xstring& given_path)
{
    const xstring path = NormalPath(given_path);
    const bool counts = PathExists(path) && xstring_nocase(GetFileExt(path)) != xstring_nocase(u"tmp");
    if (counts)
        frame_->known_list().AddItem(path);
    else
        frame_->known_list().RemoveItem(path);
    return counts;
}

void CBrowserApp::ScanFolders(const std::vector<xstring>& folders)
{
    const std::optional<unsigned> found = RunFolderScan(*scanner_, folders);
    if (found > 0U)
        frame_->SelectNavigationTab(NavigationTab::KnownContainers);
    else if (found)
        Tell(GetMessageText("BROWSER.FOLDER_SCAN_NOTHING_FOUND"), Severity::Information);
}

void CBrowserApp::ForgetRecent()
{
    for (const xstring& path : recent_.paths())
        if (!FindDocument(path))
            frame_->known_list().RemoveItem(path);
    recent_.Clear();
}

void CBrowserApp::ForgetKeys()
{
    key_cache_.Clear();
}

void CBrowserApp::SetInactivityInterval(int index)
{
    const int minutes = kInactivityMinutes[std::clamp(index, 0, int(kInactivityMinutes.size()) - 1)];
    inactivity_timer_->SetInterval(std::chrono::minutes(minutes));
}

bool CBrowserApp::Lock()
{
    if (IsBusy())
        return false;
    const bool document_busy = std::any_of(documents_.begin(), documents_.end(),
                                           [](const auto& entry) { return entry.second->IsBusy(); });
    if (document_busy || frame_->commands().IsRunning() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget()) {
        // A dialog that only shows something would otherwise keep the keys for as long as the user is away.
        // The command that opened it has to end before its document can close, at a later tick.
        DismissTopWindow(true);
        return false;
    }
    if (HasDocuments())
        frame_->commands().Run([this] { CloseAll(CloseMode::Quiet); });
    ForgetKeys();
    return true;
}

} // namespace velkarn::browser
