#include "shred/handler.h"

#include "base/check.h"
#include "base/temp_files.h"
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

    record.id = AllocateRecordId();
    try {
        const Claim claim = ClaimMutex(renamer_, u"Shredding queue : Unable to claim renamer mutex.");
        record.RenameTo(open_folder, RandomNameLike(open_folder, name));
    } catch (const generic_error&) {
        ReleaseRecordId(record.id);
        throw;
    }
    GrantOwnerAccess({open_folder, record.current_name.native()}, status);
    return {std::move(record), status.kind == FileKind::Folder};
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
