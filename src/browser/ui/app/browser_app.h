#pragma once

#include "browser/core/document_observer.h"
#include "browser/ui/app/recent_containers.h"
#include "keys/key_cache.h"
#include "suite/storage_access.h"

#include <QObject>

#include <map>
#include <memory>

namespace velkarn::browser {

class CMainFrame;
class CScanner;
class CThumbnailer;
class DocumentDialogs;
class InactivityTimer;
enum class CloseMode;

/// The running Browser: its window, its open documents and what it remembers. There is one at a time.
class CBrowserApp final : public QObject, private DocumentObserver {
public:
    /// Builds the main window, still hidden.
    CBrowserApp();
    /// Discards the documents that are still open, and stores the recent list.
    ~CBrowserApp() override;

    CMainFrame& frame() const { return *frame_; }

    /// Opens the file, or brings its page forward if it is open under any name. Shows its own errors.
    void OpenContainerFile(const xstring& path, bool read_only = false);
    void CreateContainerFile(const xstring& path, StorageKind kind);
    /// With an empty folder, these start in the last one or in the explorer's, as the settings say.
    void NewContainerDialog(const xstring& folder = {});
    void OpenContainerDialog(const xstring& folder = {});

    /// By device and inode. Null when the file is not open.
    CBrowserDoc* FindDocument(const xstring& path) const;
    std::vector<xstring> OpenPaths() const;
    bool HasDocuments() const { return !documents_.empty(); }
    void CloseAll(CloseMode mode);
    /// For a display that has gone: stores what the editors changed, commits and closes the documents and
    /// forgets the keys, asking nothing. A document that a long call still uses is left as it is, and its
    /// changes are recorded as lost.
    void EndWithoutDisplay();

    /// Lists the path among the known containers if the file exists and is no temporary one; else unlists it.
    bool RegisterKnownContainer(const xstring& path);
    /// Empties the recent list, and unlists those of its containers that are not open.
    void ForgetRecent();

    /// Scans the folders and all below them behind a dialog, and shows what was found.
    void ScanFolders(const std::vector<xstring>& folders);
    CScanner& scanner() const { return *scanner_; }
    CThumbnailer& thumbnailer() const { return *thumbnailer_; }

    KeyCache& key_cache() { return key_cache_; }
    void ForgetKeys();
    /// For the index that "Inactivity Interval" holds.
    void SetInactivityInterval(int index);
    /// What the inactivity timer does: closes the menus and dialogs, then the documents, and forgets the
    /// keys. Only a long call, with what it asks, holds that off until it ends. Whether it is done; if not,
    /// the next call goes on.
    bool Lock();

private:
    void OpenDocument(const xstring& path, StorageKind kind, bool read_only);
    void WatchDrives();
    void OnStateChanged() override;
    void OnClosed(CBrowserDoc& document) override;

    KeyCache key_cache_;
    RecentContainers recent_;
    std::unique_ptr<CScanner> scanner_;
    std::unique_ptr<CThumbnailer> thumbnailer_;
    std::unique_ptr<DocumentDialogs> dialogs_;
    std::map<xstring, std::shared_ptr<CBrowserDoc>> documents_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<InactivityTimer> inactivity_timer_;
};

CBrowserApp& BrowserApp();

} // namespace velkarn::browser
