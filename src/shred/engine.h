#pragma once

#include "shred/handler.h"
#include "shred/name_restorer.h"
#include "shred/obfuscator.h"
#include "shred/overwriter.h"

namespace velkarn {

struct ShredDelays {
    std::chrono::milliseconds busy_file{200};
    /// Before an object of the queues on disk is tried again; nobody is waiting for those.
    std::chrono::milliseconds retry{1000};
};

/// Drives records from queue to queue until their objects are gone. An object that fails eleven times in one
/// stage gets its name back and is reported.
class ShreddingEngine {
public:
    ShreddingEngine(shredding_queue::handler& handler, ShredReporter& reporter, ShredObserver observer = {},
                    ShredDelays delays = {});

    /// Works until every queue is empty. False, after a report, when the user or a failure of the queues
    /// themselves stopped it.
    bool Run();

    /// Gives every waiting object its name back.
    void CancelQueues();

private:
    using Queue = shredding_queue::Queue;
    using Record = shredding_queue::queue_record;
    /// Returns the record's next queue, or nothing when its object is gone.
    using Work = std::function<std::optional<Queue>(Record&)>;

    void Drain();
    void ProcessShredding();
    void ObfuscateFiles();
    void ObfuscateDirs();
    void DeleteFiles();
    void RemoveDirs();
    /// Whether there is more to do.
    bool ProcessPendingDirs();

    /// Ends with the queue or with the first failure, so that the other stages get their turn.
    void RunStage(Queue queue, const Work& work);
    void RetryOrGiveUp(Queue queue, const Record& record, const generic_error& error);
    void GiveUp(const Record& record);
    void PausePoint(const Record& record, double done);

    shredding_queue::handler& handler_;
    ShredReporter& reporter_;
    const ShredObserver observer_;
    const ShredDelays delays_;
    FileOverwriter overwriter_;
    NameObfuscator obfuscator_;
    NameRestorer restorer_;
    std::optional<dori::mutex> pauser_;
    ShredReport report_ = ShredReport::Ask; ///< Of the last record taken.
};

/// Works off the queues on disk, after any other process that is doing so. False when something was left
/// behind.
bool DrainShredderQueues();

} // namespace velkarn
