#include "shred/run_journal.h"

#include "base/byte_io.h"
#include "base/check.h"
#include "base/file_system.h"
#include "base/path.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/run_mark.h"
#include "shred/handler_file.h"
#include "shred/journal_entries.h"
#include "shred/reach.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

// Taking over the journal of a run that is gone: what it had in hand gets its name back, and what it was to
// shred is shredded now.
namespace velkarn::shredding_queue {
namespace {

using namespace journal;

bool IsName(const xstring& name)
{
    return name != u"." && name != u".." && !name.contains(u'/');
}

/// Finds the object in its folder by what it is, and gives it its own name back. Returns its path, or nothing
/// when it is gone, out of reach, or cannot be told from a later object.
std::optional<xstring> Restore(const Entry& entry)
{
    const queue_record& record = entry.record;
    if (!IsName(record.current_name) || !IsName(record.initial_name))
        return {};
    const auto folder = OpenRecordFolder(record.folder);
    if (!folder)
        return {};
    constexpr platform::Timestamp kUnknown{};
    const auto is_it = [&](const xstring& name, bool time_known) {
        const auto status = platform::Stat({folder->get(), name.native()});
        return status && status->id == entry.id && status->kind != FileKind::Link &&
               status->created == entry.created && (!time_known || entry.created != kUnknown);
    };
    std::string name;
    // Under its random name it is ours. Under its own name, the run was killed before it renamed it; the
    // user may have made a new file there since, which may have been given the freed inode.
    if (is_it(record.current_name, false))
        name = record.current_name.native();
    else if (is_it(record.initial_name, true))
        name = record.initial_name.native();
    else
        return {};

    const std::string own = record.initial_name.native();
    // A new object of that name keeps it; this one is shredded under the name that it has.
    if (name != own && platform::Rename({folder->get(), name}, {folder->get(), own}))
        name = own;
    if (record.attributes != queue_record::kNoAttributes)
        (void)platform::SetMode({folder->get(), name}, record.attributes);
    return record.folder + xstring::from_native(name);
}

void WipeAndRemove(const platform::Descriptor& file, const std::string& path)
{
    if (const auto status = platform::Stat(file.get()); status && status->size > 0) {
        const std::string zeros(status->size, '\0');
        (void)platform::WriteAt(file.get(), zeros.data(), zeros.size(), 0);
        (void)platform::Sync(file.get());
    }
    (void)platform::Truncate(file.get(), 0);
    (void)platform::RemoveFile(path);
}

Leftovers TakeOver(const std::string& folder, const std::string& name,
                   const std::function<void(const RecordKeys&)>& discard)
{
    const std::string path = folder + name;
    // A run that lives holds its journal so; this also keeps two who take it over apart.
    auto file = platform::OpenFile(path, {.access = platform::Access::ReadWrite,
                                          .share = platform::Share::None,
                                          .links = platform::Links::NoFollow});
    if (!file)
        return {};
    // Only a journal that this user wrote is taken at its word, and wiped: another user's, which one who runs
    // with another's settings may find, could name anything that this user may destroy, and a further name
    // would lead to a file that is not a journal.
    const auto status = platform::Stat(file->get());
    if (!status || status->owner != platform::UserId() || status->hard_links != 1)
        return {};
    const std::string taken =
        folder + std::string(kPrefix) + platform::ThisRunMark() + "-" + name.substr(kPrefix.size(), 16);
    if (!platform::Rename(path, taken))
        return {};
    std::string bytes(status->size, '\0');
    const auto read = platform::ReadAt(file->get(), bytes.data(), bytes.size(), 0);
    bytes.resize(read ? *read : 0);
    const std::vector<Entry> entries = Decode(AsBytes(bytes));
    Wipe(bytes.data(), bytes.size());

    RecordKeys withdrawn_paths;
    for (const Entry& entry : entries)
        if (entry.withdrawn)
            withdrawn_paths.emplace(entry.record.current_path(), entry.record.initial_name);
    if (!withdrawn_paths.empty()) {
        try {
            discard(withdrawn_paths);
        } catch (const generic_error&) {
            (void)platform::Rename(taken, path);
            return {};
        }
    }

    // An object of which any entry is withdrawn is only to get its name back.
    std::set<FileId> withdrawn;
    for (const Entry& entry : entries)
        if (entry.withdrawn)
            withdrawn.insert(entry.id);
    // Inner objects first, while the folders on their way still carry the names under which they were seen;
    // among those at one depth, the later entries first.
    std::vector<const Entry*> order;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        order.push_back(&*entry);
    std::ranges::stable_sort(order, std::ranges::greater{}, [](const Entry* entry) {
        return std::ranges::count(entry->record.folder.view(), u'/');
    });

    std::vector<std::pair<const Entry*, xstring>> restored;
    std::vector<const Entry*> waiting;
    // A kill during a rename leaves an object on record twice, under its old name and its new one; the later
    // entry counts.
    std::set<FileId> seen;
    for (const Entry* entry : order) {
        if (seen.contains(entry->id))
            continue;
        std::optional<xstring> now = Restore(*entry);
        if (!now)
            continue;
        seen.insert(entry->id);
        // A short name may be the random name of a neighbour that gets its own name later.
        if (withdrawn.contains(entry->id) && GetFileName(*now) != entry->record.initial_name)
            waiting.push_back(entry);
        else
            restored.emplace_back(entry, std::move(*now));
    }
    Leftovers left;
    const auto settled = [&](const Entry* entry) {
        const std::optional<xstring> now = Restore(*entry);
        return !now || GetFileName(*now) == entry->record.initial_name;
    };
    while (std::erase_if(waiting, settled) > 0)
        continue;
    for (const Entry* entry : waiting)
        left.names_lost.push_back(entry->record);

    std::set<xstring> objects;
    for (const Entry& entry : entries)
        objects.insert(entry.record.current_path());
    const auto inner = [&](const Entry& entry) {
        for (xstring above = WithoutTrailingSlash(entry.record.folder); !above.empty() && !IsRootDir(above);
             above = ParentDir(above))
            if (objects.contains(above))
                return true;
        return false;
    };
    for (const auto& [entry, now] : restored) {
        if (withdrawn.contains(entry->id) || inner(*entry))
            continue;
        queue_record record = entry->record;
        record.current_name = GetFileName(now);
        left.to_shred.insert(left.to_shred.begin(), std::move(record));
    }
    WipeAndRemove(*file, taken);
    return left;
}

} // namespace

Leftovers TakeOverDeadRuns(const std::function<void(const RecordKeys&)>& discard)
{
    const std::string folder = GetShredderQueueDir().native();
    const auto opened = platform::OpenFolder(folder);
    if (!opened)
        return {};
    const auto listed = platform::ListFolder(opened->get());
    Leftovers objects;
    for (const platform::FolderEntry& entry : listed ? *listed : std::vector<platform::FolderEntry>{}) {
        if (entry.kind != FileKind::File || !entry.name.starts_with(kPrefix))
            continue;
        const std::string mark = entry.name.substr(kPrefix.size(), 16);
        if (!platform::IsRunMark(mark) || !platform::IsRunGone(mark))
            continue;
        Leftovers run = TakeOver(folder, entry.name, discard);
        std::ranges::move(run.to_shred, std::back_inserter(objects.to_shred));
        std::ranges::move(run.names_lost, std::back_inserter(objects.names_lost));
    }
    // One object can be on record with two runs: one that was killed after it put the object on record and
    // before it renamed it, and a later one that took the object in hand under its own name. Each journal
    // then gives back the same path, and a folder of one may hold an object of another. Shredded twice, it
    // would be shredded and then reported as not found.
    std::set<xstring> paths;
    for (const queue_record& object : objects.to_shred)
        paths.insert(object.current_path());
    const auto within_another = [&](const queue_record& object) {
        for (xstring above = WithoutTrailingSlash(object.folder); !above.empty() && !IsRootDir(above);
             above = ParentDir(above))
            if (paths.contains(above))
                return true;
        return false;
    };
    std::set<xstring> kept;
    std::erase_if(objects.to_shred, [&](const queue_record& object) {
        return within_another(object) || !kept.insert(object.current_path()).second;
    });
    return objects;
}

} // namespace velkarn::shredding_queue
