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

namespace velkarn::shredding_queue {

using namespace journal;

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

} // namespace velkarn::shredding_queue
