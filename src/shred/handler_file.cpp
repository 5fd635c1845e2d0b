#include "shred/handler_file.h"

#include "base/path.h"
#include "shred/record_file.h"
#include "shred/run_journal.h"
#include "suite/folders.h"

namespace velkarn::shredding_queue {
namespace {

/// In the order of Queue.
constexpr std::array<const char16_t*, kQueues.size()> kQueueNames{u"Shredding", u"FileObf", u"DirObf",
                                                                  u"FileDelete", u"DirRemove"};

bool HoldsNothing(const xstring& path)
{
    const std::optional<FileStatus> status = FindFileStatus(path);
    return !status || status->size == 0;
}

} // namespace

xstring GetShredderQueueDir()
{
    return NormalPath(GetSettingsDir(OptionLayer::User) + u"Shredder Queue/");
}

handler_file::Store::Store(const xstring& folder, const xstring& name, const xstring& mutex_suffix)
    : path(folder + name), mutex(name + mutex_suffix)
{}

handler_file::handler_file()
    : folder_(GetShredderQueueDir()), list_(folder_, u"DirPending", u"_LIST_MUTEX"),
      ids_(folder_ + u"IDs.arr")
{
    for (const char16_t* name : kQueueNames)
        queues_.emplace_back(folder_, name, u"_QUEUE_MUTEX");
}

Claim handler_file::LockQueue(Queue queue)
{
    return ClaimMutex(at(queue).mutex, u"Shredding queue : Unable to claim queue mutex.");
}

void handler_file::CreateFolder()
{
    if (!DirExists(folder_))
        DirCreate(folder_, kPrivateFolderMode);
}

void handler_file::Append(Store& store, const queue_record& record)
{
    CreateFolder();
    RecordFile file(store.path);
    // This reads the whole file, so it is done once, for the writers that came before us.
    if (!store.tail_checked)
        file.DropDamagedTail();
    store.tail_checked = false;
    file.Append(record);
    store.tail_checked = true;
    // From now on the queue on disk holds it, whatever becomes of this process.
    if (record.journal_entry)
        RunJournal::ThisRun().Drop(*record.journal_entry);
}

void handler_file::Push(Queue queue, const queue_record& record)
{
    const Claim claim = LockQueue(queue);
    Append(at(queue), record);
}

std::optional<queue_record> handler_file::Peek(Queue queue)
{
    if (IsEmpty(queue))
        return {};
    const Claim claim = LockQueue(queue);
    RecordFile file(at(queue).path);
    while (std::optional<queue_record> record = file.Front()) {
        if (!IsGone(*record))
            return record;
        file.PopFront();
    }
    return {};
}

void handler_file::Pop(Queue queue)
{
    const Claim claim = LockQueue(queue);
    if (!IsEmpty(queue))
        RecordFile(at(queue).path).PopFront();
}

bool handler_file::IsEmpty(Queue queue)
{
    return HoldsNothing(at(queue).path);
}

std::vector<queue_record> handler_file::GetQueue(Queue queue)
{
    if (IsEmpty(queue))
        return {};
    const Claim claim = LockQueue(queue);
    std::vector<queue_record> records = RecordFile(at(queue).path).ReadAll();
    std::erase_if(records, [](const queue_record& record) { return IsGone(record); });
    return records;
}

Claim handler_file::LockList()
{
    return ClaimMutex(list_.mutex, u"Shredding queue : Unable to claim list mutex.");
}

std::vector<queue_record> handler_file::GetList()
{
    const Claim claim = LockList();
    if (HoldsNothing(list_.path))
        return {};
    RecordFile file(list_.path);
    file.DropDamagedTail();
    return file.ReadAll();
}

void handler_file::SetList(const std::vector<queue_record>& records)
{
    const Claim claim = LockList();
    CreateFolder();
    RecordFile(list_.path).Replace(records);
}

void handler_file::AppendToList(const queue_record& record)
{
    const Claim claim = LockList();
    Append(list_, record);
}

void handler_file::Discard(const RecordKeys& records)
{
    const auto discard = [&](const Store& store) {
        if (HoldsNothing(store.path))
            return;
        RecordFile file(store.path);
        std::vector<queue_record> kept = file.ReadAll();
        if (std::erase_if(kept, [&](const queue_record& record) {
                return records.contains({record.current_path(), record.initial_name});
            }) > 0)
            file.Replace(kept);
    };
    for (const Queue queue : kQueues) {
        const Claim claim = LockQueue(queue);
        discard(at(queue));
    }
    const Claim claim = LockList();
    discard(list_);
}

std::uint32_t handler_file::AllocateRecordId()
{
    CreateFolder();
    return ids_.Allocate();
}

} // namespace velkarn::shredding_queue
