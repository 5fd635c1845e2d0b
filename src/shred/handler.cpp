#include "shred/handler.h"

#include "base/check.h"
#include "base/temp_files.h"
#include "shred/run_journal.h"
#include "suite/catalogue.h"
#include "suite/options.h"

#include <algorithm>

namespace velkarn::shredding_queue {
namespace {

xstring RandomNameLike(int folder, const xstring& name)
{
    const xstring suffix = u".shr";
    xstring random;
    if (name.length() > suffix.length())
        random = MakeTempName(folder, name.length() - suffix.length(), {}, suffix);
    if (random.empty())
        random = MakeTempName(folder, name.length());
    // Short names can run out. Under its own name a waiting object would look like one to keep using.
    if (random.empty())
        random = MakeTempName(folder, name.length() + suffix.length(), {}, suffix);
    return random;
}

} // namespace

Queue OverwrittenFileQueue()
{
    return GetBooleanOption(BooleanOption::FullNameObfuscation) ? Queue::FileObf : Queue::FileDelete;
}

Queue EmptyFolderQueue()
{
    return GetBooleanOption(BooleanOption::FullNameObfuscation) ? Queue::DirObf : Queue::DirRemove;
}

NewRecord handler::MakeRecord(int open_folder, const xstring& folder, const xstring& name, unsigned passes,
                              ShredReport report)
{
    queue_record record;
    record.passes_word = MakePassesWord(passes, report);
    record.folder = folder;
    record.current_name = record.initial_name = name;

    const FileStatus status = Check(platform::Stat({open_folder, name.native()}), record.display_path());
    if (status.mount_root)
        throw app_error(GetMessageText("COMMON.SHRED_MOUNT_POINT", name));
    if (status.kind == FileKind::File || status.kind == FileKind::Folder)
        record.attributes = status.mode;
    record.identity = status.id;
    record.created = status.created;

    record.id = AllocateRecordId();
    try {
        const Claim claim = ClaimMutex(renamer_, u"Shredding queue : Unable to claim renamer mutex.");
        queue_record renamed = record;
        renamed.current_name = RandomNameLike(open_folder, name);
        // Its own name is on record before it is gone, so that a kill in between hides nothing.
        record.journal_entry = RunJournal::ThisRun().Add(renamed);
        record.RenameTo(open_folder, renamed.current_name);
    } catch (const generic_error&) {
        Forget(record);
        throw;
    }
    GrantOwnerAccess({open_folder, record.current_name.native()}, status);
    return {std::move(record), status.kind == FileKind::Folder};
}

void handler::Forget(const queue_record& record)
{
    Unrecord(record);
    ReleaseRecordId(record.id);
}

void handler::Requeue(Queue queue, queue_record front)
{
    ++front.try_count;
    // In this order a crash leaves the record twice, which is harmless, and never not at all.
    Push(queue, front);
    Pop(queue);
}

bool handler::AllEmpty()
{
    return std::all_of(kQueues.begin(), kQueues.end(), [this](Queue queue) { return IsEmpty(queue); });
}

} // namespace velkarn::shredding_queue
