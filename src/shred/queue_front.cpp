#include "shred/queue_front.h"

#include "base/check.h"
#include "base/path.h"
#include "platform/broadcast.h"
#include "platform/file_io.h"
#include "shred/handler_file.h"
#include "shred/reach.h"
#include "shred/run_journal.h"
#include "suite/catalogue.h"

#include <algorithm>

namespace velkarn {

using namespace shredding_queue;

namespace {

/// Opens a folder that the walk has just renamed, and fails if anything but that folder stands there now.
platform::Descriptor EnterRenamed(int parent, const queue_record& record)
{
    auto opened = platform::OpenFolder({parent, record.current_name.native()}, Links::NoFollow);
    if (opened.error() == ELOOP || opened.error() == ENOTDIR)
        throw object_replaced();
    platform::Descriptor folder = Check(std::move(opened), record.display_path());
    if (Check(platform::Stat(folder.get()), record.display_path()).id != record.identity)
        throw object_replaced();
    return folder;
}

std::vector<DirEntry> ListOpenFolder(int folder, const xstring& path)
{
    std::vector<DirEntry> entries;
    for (const platform::FolderEntry& entry : Check(platform::ListFolder(folder), path))
        entries.push_back({xstring::from_native(entry.name), entry.kind});
    return entries;
}

} // namespace

xstring LocateShredObject(const xstring& path)
{
    const xstring bare = WithoutTrailingSlash(path);
    const xstring name = GetFileName(bare);
    if (name.empty() || name == u"." || name == u"..")
        throw app_error(GetMessageText("COMMON.SHRED_REFUSED", path));
    // The folder must exist as it is written, or "missing/../name" would come to mean "name".
    const std::string folder = Check(platform::RealPath((GetFileDir(bare) + u".").native()), path);
    return JoinPath(xstring::from_native(folder), name);
}

/// A folder of the walk that has its random name and no record in a queue yet.
struct ShredQueueFront::WalkedFolder {
    queue_record record;
    platform::Descriptor descriptor; ///< What its contents are reached through.
    std::vector<DirEntry> entries;   ///< Sub-folders first.
    std::size_t next;
    std::uint64_t queued_before;
    bool empty;
    bool replaced = false; ///< Already reported; what stands in its place is not ours.
};

void ShredQueueFront::EnqueueObject(const xstring& path, unsigned passes, ShredReport report)
{
    try {
        const xstring folder_path = GetFileDir(path);
        const platform::Descriptor top = ReachRecordFolder(folder_path);
        auto [record, folder] =
            handler_.MakeRecord(top.get(), folder_path, GetFileName(path), passes, report);
        if (folder)
            EnqueueDirectory(top.get(), std::move(record));
        else
            EnqueueFile(record);
    } catch (const generic_error& error) {
        reporter_.ReportRecordError(GetFileName(path), GetFileKind(path) == FileKind::Folder, error, report);
        throw;
    }
    Announce();
}

void ShredQueueFront::EnqueueFolderIfEmpty(const xstring& path, ShredReport report)
{
    const std::optional<FileStatus> status = FindFileStatus(path);
    if (!status || status->kind != FileKind::Folder || status->mount_root)
        return;
    // It keeps its name, which the records of its contents depend on.
    queue_record record;
    record.id = handler_.AllocateRecordId();
    record.passes_word = MakePassesWord(1, report);
    record.folder = GetFileDir(path);
    record.current_name = record.initial_name = GetFileName(path);
    record.identity = status->id;
    handler_.AppendToList(record);
    Announce();
}

std::vector<xstring> ShredQueueFront::EnqueueLeftovers(std::optional<ShredReport> report)
{
    std::vector<xstring> queued;
    const Leftovers leftovers = TakeOverDeadRuns([](const RecordKeys& records) {
        // Whoever queued them, they are in the queues on disk, even when this front serves queues in memory.
        handler_file().Discard(records);
    });
    for (const queue_record& object : leftovers.names_lost) {
        reporter_.Failure(
            GetMessageText("COMMON.SHRED_NAME_LOST", object.display_path(), object.current_name),
            report.value_or(object.report()));
    }
    for (const queue_record& object : leftovers.to_shred) {
        const ShredReport shown = report.value_or(object.report());
        reporter_.Notice(GetMessageText("COMMON.SHRED_LEFTOVER", object.current_path()), shown);
        try {
            EnqueueObject(object.current_path(), object.passes(), shown);
            queued.push_back(object.current_path());
        } catch (const generic_error&) {
            // Reported, and left under its own name.
        }
    }
    return queued;
}

void ShredQueueFront::EnqueueFile(const queue_record& record)
{
    try {
        handler_.Push(Queue::Shredding, record);
    } catch (const generic_error&) {
        Withdraw(record);
        throw;
    }
    ++queued_;
}

void ShredQueueFront::EnqueueDirectory(int parent, queue_record root)
{
    const unsigned passes = root.passes();
    const ShredReport report = root.report();
    std::vector<WalkedFolder> walk;
    walk.push_back(Enter(parent, std::move(root)));

    while (walk.size() > 1 || walk.back().next < walk.back().entries.size()) {
        WalkedFolder& folder = walk.back();
        const bool finished = folder.next == folder.entries.size();
        const DirEntry entry =
            finished ? DirEntry{folder.record.initial_name, FileKind::Folder} : folder.entries[folder.next++];
        try {
            if (finished) {
                const WalkedFolder done = std::move(folder);
                walk.pop_back();
                Leave(done);
                continue;
            }
            const int descriptor = folder.descriptor.get();
            auto [record, is_folder] = handler_.MakeRecord(descriptor, folder.record.current_path() + u"/",
                                                           entry.name, passes, report);
            if (is_folder)
                walk.push_back(Enter(descriptor, std::move(record)));
            else
                EnqueueFile(record);
        } catch (const generic_error& error) {
            reporter_.ReportRecordError(entry.name, entry.kind == FileKind::Folder, error, report);
        }
    }
    Leave(walk.back());
}

ShredQueueFront::WalkedFolder ShredQueueFront::Enter(int parent, queue_record record)
{
    WalkedFolder folder{std::move(record), {}, {}, 0, queued_, false};
    try {
        folder.descriptor = EnterRenamed(parent, folder.record);
        folder.entries = ListOpenFolder(folder.descriptor.get(), folder.record.current_path());
        folder.empty = folder.entries.empty();
    } catch (const object_replaced& error) {
        folder.replaced = true;
        reporter_.ReportRecordError(folder.record.initial_name, true, error, folder.record.report(),
                                    ShredReporter::LastSeen(folder.record));
    } catch (const generic_error& error) {
        // It still joins the pending folders, so that giving it up restores its name.
        reporter_.ReportRecordError(folder.record.initial_name, true, error, folder.record.report());
    }
    std::stable_partition(folder.entries.begin(), folder.entries.end(),
                          [](const DirEntry& entry) { return entry.kind == FileKind::Folder; });
    return folder;
}

void ShredQueueFront::Leave(const WalkedFolder& folder)
{
    const queue_record& record = folder.record;
    if (folder.replaced)
        return handler_.Forget(record);
    try {
        if (folder.empty)
            handler_.Push(EmptyFolderQueue(), record);
        else
            handler_.AppendToList(record);
    } catch (const generic_error&) {
        // Records of its contents name it by its random name, and would be lost with it.
        if (queued_ == folder.queued_before)
            Withdraw(record);
        else
            reporter_.NameLost(record);
        throw;
    }
    ++queued_;
}

void ShredQueueFront::Withdraw(const queue_record& record)
{
    // In this order a kill in between leaves it on record, to get its name back and no more.
    queue_record withdrawn = record;
    RecordWithdrawn(withdrawn);
    if (!withdrawn.UndoRename())
        reporter_.NameLost(withdrawn);
    handler_.Forget(withdrawn);
}

void ShredQueueFront::Announce() const
{
    if (handler_.IsPersistent())
        platform::PostBroadcast(kObjectsAddedBroadcast);
}

} // namespace velkarn
