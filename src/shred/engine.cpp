#include "shred/engine.h"

#include "base/check.h"
#include "shred/handler_file.h"
#include "shred/queue_front.h"
#include "shred/reach.h"
#include "shred/run_journal.h"
#include "suite/catalogue.h"

#include <algorithm>
#include <map>
#include <thread>

namespace velkarn {

using namespace shredding_queue;

namespace {

constexpr std::uint32_t kMaxRetries = 10;

enum class FolderState { Gone, Empty, Occupied, Replaced };

FolderState Examine(const queue_record& record)
{
    try {
        const auto parent = OpenRecordFolder(record.folder);
        if (!parent) {
            if (parent.error() == ENOENT || parent.error() == ENOTDIR)
                return FolderState::Gone;
            return parent.error() == ELOOP ? FolderState::Replaced : FolderState::Occupied;
        }
        const auto status = record.Examine(parent->get());
        if (!status)
            return status.error() == ENOENT ? FolderState::Gone : FolderState::Occupied;
        auto folder = platform::OpenFolder({parent->get(), record.current_name.native()}, Links::NoFollow);
        if (folder.error() == ELOOP || folder.error() == ENOTDIR)
            return FolderState::Replaced;
        const auto entries = platform::ListFolder(Check(std::move(folder), record.current_path()).get());
        return entries && entries->empty() ? FolderState::Empty : FolderState::Occupied;
    } catch (const object_replaced&) {
        return FolderState::Replaced;
    } catch (const generic_error&) {
        return FolderState::Occupied;
    }
}

/// The record's folder, checked to hold the record's object still.
platform::Descriptor Reach(const queue_record& record)
{
    platform::Descriptor folder = ReachRecordFolder(record.folder);
    (void)record.Examine(folder.get());
    return folder;
}

} // namespace

ShreddingEngine::ShreddingEngine(handler& handler, ShredReporter& reporter, ShredObserver observer,
                                 ShredDelays delays)
    : handler_(handler), reporter_(reporter), observer_(std::move(observer)), delays_(delays),
      overwriter_(delays.busy_file), restorer_(reporter)
{
    if (handler.IsPersistent())
        pauser_.emplace(kPauserMutex);
}

bool ShreddingEngine::Run()
{
    bool finished = true;
    try {
        try {
            Drain();
        } catch (const user_abort&) {
            CancelQueues();
            throw;
        }
    } catch (const generic_error& error) {
        const xstring detail =
            error.is_user_abort() ? LookupMessage("COMMON.SHRED_CANCELLED") : error.message();
        reporter_.Failure(LookupMessage("COMMON.SHRED_ABORTED") + u"\n" + detail, report_);
        finished = false;
    }
    restorer_.Finish();
    return finished;
}

void ShreddingEngine::Drain()
{
    do {
        ProcessShredding();
        ObfuscateDirs();
        ObfuscateFiles();
        if (handler_.IsEmpty(Queue::Shredding) && handler_.IsEmpty(Queue::FileObf) &&
            handler_.IsEmpty(Queue::DirObf)) {
            RemoveDirs();
            DeleteFiles();
        }
    } while (!handler_.AllEmpty() || ProcessPendingDirs());
    if (handler_.AllEmpty())
        handler_.Cleanup();
}

void ShreddingEngine::ProcessShredding()
{
    const Queue next = OverwrittenFileQueue();
    RunStage(Queue::Shredding, [&](Record& record) -> std::optional<Queue> {
        const auto pause = [&](double done) { PausePoint(record, done); };
        const platform::Descriptor folder = ReachRecordFolder(record.folder);
        if (overwriter_.OverwriteFile(folder.get(), record, pause) != FileOverwriter::Outcome::Shared)
            return next;
        // At once, so that the last name is overwritten if it is queued too.
        Check(platform::RemoveFile({folder.get(), record.current_name.native()}), u"Shredding Engine : ",
              record.current_path());
        reporter_.Notice(GetMessageText("COMMON.SHRED_HARD_LINK", record.initial_name), record.report());
        return {};
    });
}

void ShreddingEngine::ObfuscateFiles()
{
    struct Folder {
        unsigned waiting = 0;
        std::optional<bool> ntfs;
    };
    std::map<xstring, Folder> folders;
    for (const Record& record : handler_.GetQueue(Queue::FileObf))
        ++folders[record.folder].waiting;

    RunStage(Queue::FileObf, [&](Record& record) {
        // The renames of its neighbours churn the folder too, so a crowd needs fewer each.
        Folder& folder = folders[record.folder];
        const platform::Descriptor open_folder = Reach(record);
        constexpr unsigned kMost = NameObfuscator::kMaxRenames;
        obfuscator_.Rename(open_folder.get(), record, kMost + 1 - std::clamp(folder.waiting, 1u, kMost));
        if (!folder.ntfs)
            folder.ntfs = IsNtfsVolume(record.folder);
        if (*folder.ntfs)
            obfuscator_.ReplaceTinyFile(open_folder.get(), record, overwriter_.pattern());
        if (folder.waiting > 0)
            --folder.waiting;
        return Queue::FileDelete;
    });
}

void ShreddingEngine::ObfuscateDirs()
{
    RunStage(Queue::DirObf, [&](Record& record) {
        obfuscator_.Rename(Reach(record).get(), record, NameObfuscator::kMaxRenames);
        return Queue::DirRemove;
    });
}

void ShreddingEngine::DeleteFiles()
{
    RunStage(Queue::FileDelete, [](Record& record) {
        Check(platform::RemoveFile({Reach(record).get(), record.current_name.native()}),
              u"xfile::delete_file : ", record.current_path());
        return std::nullopt;
    });
}

void ShreddingEngine::RemoveDirs()
{
    RunStage(Queue::DirRemove, [](Record& record) {
        Check(platform::RemoveFolder({Reach(record).get(), record.current_name.native()}),
              record.current_path());
        return std::nullopt;
    });
}

bool ShreddingEngine::ProcessPendingDirs()
{
    std::optional<ShredReport> left_behind;
    std::vector<Record> replaced;
    {
        const Claim claim = handler_.LockList();
        // Another program may have added a folder and its files since the caller looked.
        if (!handler_.AllEmpty())
            return true;
        const std::vector<Record> pending = handler_.GetList();
        if (pending.empty())
            return false;

        const Queue next = EmptyFolderQueue();
        std::vector<Record> occupied;
        for (const Record& record : pending) {
            const FolderState state = Examine(record);
            if (state == FolderState::Empty)
                handler_.Push(next, record);
            else if (state == FolderState::Occupied)
                occupied.push_back(record);
            else if (state == FolderState::Replaced)
                replaced.push_back(record);
        }
        if (occupied.size() == pending.size()) {
            for (const Record& record : occupied) {
                GiveUp(record);
                if (record.renamed())
                    left_behind = std::max(left_behind.value_or(ShredReport::Silent), record.report());
            }
            occupied.clear();
        }
        handler_.SetList(occupied);
        // What stands in the place of a replaced folder is not ours to rename or remove.
        for (const Record& record : replaced)
            handler_.Forget(record);
    }
    // Not under the lock: a message may stay on the screen for hours.
    // A folder that was to go only if it ended up empty is no failure of ours when another has taken its
    // place.
    for (const Record& record : replaced) {
        if (record.renamed() &&
            !reporter_.AskContinue(record.initial_name, object_replaced(), record.report(), true,
                                   ShredReporter::LastSeen(record)))
            throw user_abort();
    }
    if (left_behind)
        reporter_.FoldersLeft(*left_behind);
    return true;
}

void ShreddingEngine::RunStage(Queue queue, const Work& work)
{
    while (std::optional<Record> record = handler_.Peek(queue)) {
        report_ = record->report();
        if (record->try_count > 0 && handler_.IsPersistent())
            std::this_thread::sleep_for(delays_.retry);
        PausePoint(*record, queue == Queue::Shredding ? 0 : 1);

        std::optional<Queue> next;
        try {
            next = work(*record);
        } catch (const user_abort&) {
            throw;
        } catch (const object_replaced& error) {
            // Trying again would change nothing, and restoring its name would rename what is not ours.
            handler_.Forget(*record);
            handler_.Pop(queue);
            const bool folder = queue == Queue::DirObf || queue == Queue::DirRemove;
            if (record->renamed() && !reporter_.AskContinue(record->initial_name, error, record->report(),
                                                            folder, ShredReporter::LastSeen(*record)))
                throw user_abort();
            return;
        } catch (const generic_error& error) {
            return RetryOrGiveUp(queue, *record, error);
        }

        // The record joins its next queue before it leaves this one, so that a crash cannot lose it.
        record->try_count = 0;
        if (next)
            handler_.Push(*next, *record);
        else
            handler_.Forget(*record);
        handler_.Pop(queue);
    }
}

void ShreddingEngine::RetryOrGiveUp(Queue queue, const Record& record, const generic_error& error)
{
    if (record.try_count < kMaxRetries)
        return handler_.Requeue(queue, record);
    GiveUp(record);
    handler_.Pop(queue);
    if (!reporter_.AskContinue(record.initial_name, error, record.report()))
        throw user_abort();
}

void ShreddingEngine::GiveUp(const Record& record)
{
    // The restorer takes it off the journal once it has its name.
    restorer_.Restore(record);
    handler_.ReleaseRecordId(record.id);
}

void ShreddingEngine::CancelQueues()
{
    for (bool drained = false; !drained;) {
        // The whole set is withdrawn at once before any of it gets its name back, so that a kill meanwhile
        // leaves the next run nothing of it to shred. Records on disk are put on the journal first.
        std::map<xstring, std::uint64_t> withdrawn;
        const auto put_on_record = [&](Record record) {
            PutOnRecord(record, RunJournal::Standing::ToWithdraw);
            if (record.journal_entry)
                withdrawn.emplace(record.current_path(), *record.journal_entry);
        };
        for (const Queue queue : kQueues)
            std::ranges::for_each(handler_.GetQueue(queue), put_on_record);
        {
            const Claim claim = handler_.LockList();
            std::ranges::for_each(handler_.GetList(), put_on_record);
        }
        const std::optional<std::uint64_t> all = RunJournal::ThisRun().WithdrawAll();
        const auto on_record = [&](Record record) {
            if (const auto found = withdrawn.find(record.current_path()); found != withdrawn.end())
                record.journal_entry = found->second;
            return record;
        };

        // A record that the journal holds as withdrawn leaves its queue before its object gets its name back:
        // left there, its random name could be the own name of a neighbour by the time the next run reads it.
        const auto withdrawn_already = [&](const Record& record) { return all && record.journal_entry; };
        for (const Queue queue : kQueues) {
            while (const std::optional<Record> peeked = handler_.Peek(queue)) {
                const Record record = on_record(*peeked);
                if (withdrawn_already(record))
                    handler_.Pop(queue);
                GiveUp(record);
                if (!withdrawn_already(record))
                    handler_.Pop(queue);
            }
        }
        const Claim claim = handler_.LockList();
        // A folder must not change its name while another program's records lead through it.
        drained = handler_.AllEmpty();
        if (drained) {
            std::vector<Record> folders = handler_.GetList();
            std::ranges::transform(folders, folders.begin(), on_record);
            const bool all_withdrawn = std::ranges::all_of(folders, withdrawn_already);
            if (all_withdrawn)
                handler_.SetList({});
            for (const Record& record : folders)
                GiveUp(record);
            if (!all_withdrawn)
                handler_.SetList({});
        }
        if (all)
            RunJournal::ThisRun().Drop(*all);
    }
    restorer_.Finish();
}

void ShreddingEngine::PausePoint(const Record& record, double done)
{
    if (pauser_) {
        const std::scoped_lock pass(*pauser_);
    }
    if (observer_)
        observer_(record.initial_name, done);
}

bool DrainShredderQueues()
{
    ShredReporter reporter;
    {
        dori::mutex consumer(kConsumerMutex);
        const std::scoped_lock alone(consumer);
        handler_file queues;
        // A program that was killed while it queued objects has them on record in its journal alone.
        ShredQueueFront(queues, reporter).EnqueueLeftovers({});
        ShreddingEngine(queues, reporter).Run();
    }
    reporter.ShowNotices();
    return reporter.failures() == 0;
}

} // namespace velkarn
