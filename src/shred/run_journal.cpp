#include "shred/run_journal.h"

#include "base/byte_io.h"
#include "base/check.h"
#include "base/file_system.h"
#include "base/path.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/run_mark.h"
#include "shred/handler_file.h"
#include "shred/reach.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace velkarn::shredding_queue {
namespace {

constexpr std::string_view kPrefix = "Run-";
constexpr std::uint32_t kOnRecord = 1;
constexpr std::uint32_t kWithdrawn = 2;
constexpr std::uint32_t kWithdrawnBefore = 3;
constexpr std::uint32_t kToWithdraw = 4;
constexpr std::size_t kFixedSize = 4 + 4 + 8 + 8 + 8 + 8 + 4 + 4 + 4;
constexpr std::size_t kMaxTextLength = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kSizeField = 4;
constexpr std::size_t kStateField = 4;
// Entries take whole granules, so that the next names of an object, one character longer each, mostly fit
// into the space that its earlier names left.
constexpr std::size_t kGranule = 32;

constexpr std::array kTexts{&queue_record::folder, &queue_record::current_name, &queue_record::initial_name};

struct Entry {
    std::uint64_t number = 0;
    queue_record record;
    FileId id;
    platform::Timestamp created;
    bool withdrawn = false;
    bool to_withdraw = false;
};

/// All of an entry but its size.
ByteWriter EncodeBody(std::uint64_t number, const queue_record& record, std::uint32_t state)
{
    ByteWriter writer;
    writer.u32(state).u64(number);
    const FileId id = record.identity.value_or(FileId{});
    writer.u64(id.device).u64(id.inode).i64(record.created.seconds).u32(record.created.nanoseconds);
    writer.u32(record.passes_word).u32(record.attributes);
    for (const auto member : kTexts) {
        const xstring& text = record.*member;
        if (text.view().size() > kMaxTextLength)
            ThrowErrno(ENAMETOOLONG, u"Shredding queue : ", record.display_path());
        writer.u16(static_cast<std::uint16_t>(text.length())).utf16(text);
    }
    return writer;
}

/// Those on record, in the order in which they were put there, wherever each one lies. A torn last entry ends
/// them.
std::vector<Entry> Decode(ByteView bytes)
{
    std::vector<Entry> entries;
    std::uint64_t withdrawn_before = 0;
    ByteReader reader(bytes);
    while (reader.remaining() >= kFixedSize) {
        const std::size_t start = reader.position();
        const std::uint32_t size = reader.u32();
        if (size < kFixedSize || size > reader.remaining() + 4)
            break;
        ByteReader entry(bytes.subspan(start + 4, size - 4));
        reader.skip(size - 4);
        const std::uint32_t state = entry.u32();
        if (state == kWithdrawnBefore)
            withdrawn_before = std::max(withdrawn_before, entry.u64());
        if (state != kOnRecord && state != kWithdrawn && state != kToWithdraw)
            continue;
        Entry found;
        found.withdrawn = state == kWithdrawn;
        found.to_withdraw = state == kToWithdraw;
        found.number = entry.u64();
        found.id.device = entry.u64();
        found.id.inode = entry.u64();
        found.created.seconds = entry.i64();
        found.created.nanoseconds = entry.u32();
        found.record.passes_word = entry.u32();
        found.record.attributes = entry.u32();
        bool whole = true;
        for (const auto member : kTexts) {
            const std::size_t length = entry.remaining() >= 2 ? entry.u16() : 0;
            whole = whole && length > 0 && entry.remaining() >= 2 * length;
            if (whole)
                found.record.*member = entry.utf16(length);
        }
        if (whole && found.record.folder.view().starts_with(u'/'))
            entries.push_back(std::move(found));
    }
    for (Entry& entry : entries)
        entry.withdrawn = entry.withdrawn || entry.number < withdrawn_before;
    std::erase_if(entries, [](const Entry& entry) { return entry.to_withdraw && !entry.withdrawn; });
    std::ranges::stable_sort(entries, {}, &Entry::number);
    return entries;
}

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

RunJournal& RunJournal::ThisRun()
{
    static RunJournal journal;
    return journal;
}

RunJournal::~RunJournal()
{
    if (file_ && entries_.empty())
        (void)platform::RemoveFile(path_);
}

void RunJournal::Open()
{
    const xstring folder = GetShredderQueueDir();
    if (!DirExists(folder))
        DirCreate(folder, kPrivateFolderMode);
    path_ = folder.native() + std::string(kPrefix) + platform::ThisRunMark();
    file_ = Check(platform::OpenFile(path_, {.access = platform::Access::ReadWrite,
                                             .disposition = platform::Disposition::CreateAlways,
                                             .share = platform::Share::None,
                                             .links = platform::Links::NoFollow,
                                             .mode = kPrivateFileMode}),
                  u"Shredding queue : ", xstring::from_native(path_));
}

std::uint64_t RunJournal::Add(const queue_record& record, Standing standing)
{
    const std::scoped_lock lock(mutex_);
    const std::uint64_t entry = next_entry_;
    constexpr std::array kStates{kOnRecord, kWithdrawn, kToWithdraw};
    Place(entry, EncodeBody(entry, record, kStates[static_cast<std::size_t>(standing)]));
    return entry;
}

std::optional<std::uint64_t> RunJournal::WithdrawAll() noexcept
{
    const std::scoped_lock lock(mutex_);
    if (entries_.empty())
        return {};
    const std::uint64_t entry = next_entry_;
    ByteWriter body;
    body.u32(kWithdrawnBefore).u64(entry).zeros(kFixedSize - kSizeField - kStateField - 8);
    try {
        Place(entry, body);
    } catch (const generic_error&) {
        return {};
    }
    return entry;
}

void RunJournal::Place(std::uint64_t entry, const ByteWriter& body)
{
    const std::size_t need = (kSizeField + body.size() + kGranule - 1) / kGranule * kGranule;
    if (!file_)
        Open();
    const auto write = [&](ByteView bytes, std::uint64_t offset) {
        Check(platform::WriteAt(file_.get(), bytes.data(), bytes.size(), offset), u"Shredding queue : ",
              xstring::from_native(path_));
    };
    if (const auto free = free_.lower_bound(need); free != free_.end()) {
        // The space of a dropped entry, which keeps its size. Its state comes last: until then it stays
        // dropped.
        const Span span{free->second, free->first};
        try {
            write(body.view().subspan(kStateField), span.offset + kSizeField + kStateField);
            write(body.view().first(kStateField), span.offset + kSizeField);
        } catch (const generic_error&) {
            Clear(span);
            throw;
        }
        free_.erase(free);
        entries_.emplace(entry, span);
    } else {
        ByteWriter whole;
        whole.u32(static_cast<std::uint32_t>(need)).bytes(body.view()).zeros(need - kSizeField - body.size());
        write(whole.view(), size_);
        entries_.emplace(entry, Span{size_, need});
        size_ += need;
    }
    ++next_entry_;
}

void RunJournal::Clear(const Span& span) noexcept
{
    const std::string zeros(span.size - kSizeField, '\0');
    (void)platform::WriteAt(file_.get(), zeros.data(), zeros.size(), span.offset + kSizeField);
}

void RunJournal::Withdraw(std::uint64_t entry) noexcept
{
    const std::scoped_lock lock(mutex_);
    const auto found = entries_.find(entry);
    if (found == entries_.end())
        return;
    // One word, written at once: the entry is either still on record or withdrawn.
    ByteWriter state;
    state.u32(kWithdrawn);
    (void)platform::WriteAt(file_.get(), state.view().data(), state.view().size(),
                            found->second.offset + kSizeField);
}

void RunJournal::Drop(std::uint64_t entry) noexcept
{
    const std::scoped_lock lock(mutex_);
    const auto found = entries_.find(entry);
    if (found == entries_.end())
        return;
    const Span span = found->second;
    entries_.erase(found);
    if (entries_.empty()) {
        (void)platform::Truncate(file_.get(), 0);
        size_ = 0;
        free_.clear();
        return;
    }
    Clear(span);
    free_.emplace(span.size, span.offset);
}

void Unrecord(const queue_record& record) noexcept
{
    if (record.journal_entry)
        RunJournal::ThisRun().Drop(*record.journal_entry);
}

void RecordWithdrawn(queue_record& record) noexcept
{
    if (record.journal_entry)
        RunJournal::ThisRun().Withdraw(*record.journal_entry);
    else
        PutOnRecord(record, RunJournal::Standing::Withdrawn);
}

void PutOnRecord(queue_record& record, RunJournal::Standing standing) noexcept
{
    // Under its own name nothing would shred it.
    if (record.journal_entry || !record.renamed())
        return;
    try {
        const auto folder = OpenRecordFolder(record.folder);
        if (!folder)
            return;
        const auto status = platform::Stat({folder->get(), record.current_name.native()});
        if (!status || status->kind == FileKind::Link || (record.identity && *record.identity != status->id))
            return;
        queue_record found = record;
        found.identity = status->id;
        found.created = status->created;
        record.journal_entry = RunJournal::ThisRun().Add(found, standing);
    } catch (...) {
        // Its name is given back all the same.
    }
}

void RenameOnRecord(int folder, queue_record& record, const xstring& name)
{
    if (!record.journal_entry)
        return record.RenameTo(folder, name);
    queue_record renamed = record;
    renamed.current_name = name;
    RunJournal& journal = RunJournal::ThisRun();
    const std::uint64_t entry = journal.Add(renamed);
    try {
        record.RenameTo(folder, name);
    } catch (const generic_error&) {
        journal.Drop(entry);
        throw;
    }
    journal.Drop(*std::exchange(record.journal_entry, entry));
}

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
    return objects;
}

} // namespace velkarn::shredding_queue
