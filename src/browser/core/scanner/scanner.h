#pragma once

#include "base/thread.h"
#include "base/xstring.h"

#include <map>
#include <set>

namespace velkarn::browser {

enum class ScanDepth { Folder, Tree };
enum class DontScanList { Honour, Ignore };

struct ScanStatus {
    bool running = false;
    xstring folder;
    unsigned found = 0; ///< Since the last Start.
};

/// Looks for containers and backups in the background. It reads only the heads of regular files, follows no
/// link below a queued folder, and stays out of pseudo file systems.
class CScanner {
public:
    /// `on_found` is called on the scanner's thread.
    explicit CScanner(std::function<void(const xstring& path)> on_found);
    ~CScanner();

    /// Queues what the settings ask for at start-up. Call it before the first Start.
    void QueueSources();
    /// A folder that is waiting already keeps the wider of the two requests.
    void AddFolder(const xstring& folder, ScanDepth depth, DontScanList list = DontScanList::Honour);
    void Start();
    /// Ends the walk in hand and drops the folders that wait.
    void Cancel();
    ScanStatus status() const;
    /// Whether the folder is on the don't-scan list, which holds single folders, not trees.
    bool IsExcluded(const xstring& folder) const { return dont_scan_.contains(folder); }

private:
    struct Job {
        ScanDepth depth;
        DontScanList list;
    };
    /// How the files of one file system are tested.
    struct Volume {
        std::uint64_t device = 0;
        bool by_contents = false;
    };

    void QueueFixedSources();
    void Run();
    void WalkFolder(const xstring& folder, const Job& job, const Volume* above);

    const std::function<void(const xstring&)> on_found_;
    std::set<xstring> dont_scan_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<xstring, Job> work_;
    ScanStatus status_;
    bool ending_ = false;
    std::atomic<bool> cancelled_ = false;
    function_thread thread_{[this](thread&) { Run(); }, true};
};

} // namespace velkarn::browser
