#include "shred/record_file.h"

#include "base/byte_io.h"
#include "base/check.h"
#include "base/error.h"
#include "platform/file_io.h"

#include <algorithm>
#include <limits>

namespace velkarn::shredding_queue {
namespace {

constexpr std::size_t kWordsSize = 16;
constexpr std::size_t kMaxTextLength = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kMaxRecordSize = kWordsSize + 3 * (2 + 2 * kMaxTextLength);
constexpr std::size_t kUsualRecordSize = 1024;
constexpr std::size_t kWipeBlockSize = 0x10000;

constexpr std::array kTexts{&queue_record::folder, &queue_record::current_name, &queue_record::initial_name};

void Encode(const queue_record& record, ByteWriter& writer)
{
    for (const std::uint32_t word : {record.id, record.try_count, record.passes_word, record.attributes})
        writer.u32(word);
    for (const auto member : kTexts) {
        const xstring& text = record.*member;
        if (text.view().size() > kMaxTextLength)
            ThrowErrno(ENAMETOOLONG, u"Shredding queue : ", record.initial_name);
        writer.u16(static_cast<std::uint16_t>(text.length())).utf16(text);
    }
}

std::optional<queue_record> Decode(ByteReader& reader)
{
    if (reader.remaining() < kWordsSize)
        return {};
    queue_record record;
    for (std::uint32_t* word : {&record.id, &record.try_count, &record.passes_word, &record.attributes})
        *word = reader.u32();
    for (const auto member : kTexts) {
        if (reader.remaining() < 2)
            return {};
        const std::size_t length = reader.u16();
        if (reader.remaining() < 2 * length)
            return {};
        record.*member = reader.utf16(length);
    }
    return record;
}

bool IsName(std::u16string_view name)
{
    return !name.empty() && name != u"." && name != u".." && name.find(u'/') == name.npos &&
           name.find(u'\0') == name.npos;
}

/// Damage must not turn a record into the path of something else.
bool MakesSense(const queue_record& record)
{
    const std::u16string_view folder = record.folder;
    return record.passes() >= 1 && record.passes() <= kMaxPasses && folder.starts_with(u'/') &&
           folder.ends_with(u'/') && folder.find(u'\0') == folder.npos && IsName(record.current_name) &&
           IsName(record.initial_name);
}

xfile OpenPrivate(const xstring& path)
{
    return xfile(path, Access::ReadWrite, Disposition::OpenAlways, Share::ReadWrite, kPrivateFileMode,
                 Links::NoFollow);
}

} // namespace

RecordFile::RecordFile(const xstring& path) : file_(OpenPrivate(path)), size_(file_.size()) {}

std::optional<RecordFile::Slot> RecordFile::ReadSlot(std::uint64_t offset) const
{
    for (const std::uint64_t limit : {kUsualRecordSize, kMaxRecordSize}) {
        if (offset >= size_)
            break;
        SecretBytes bytes(std::min(limit, size_ - offset));
        file_.read_at(offset, bytes.data(), bytes.size());
        ByteReader reader(bytes);
        if (std::optional<queue_record> record = Decode(reader)) {
            Slot slot{std::move(*record), offset, offset + reader.position()};
            if (slot.blank() || MakesSense(slot.record))
                return slot;
            break;
        }
    }
    return {};
}

std::optional<RecordFile::Slot> RecordFile::FirstLiveSlot() const
{
    std::optional<Slot> slot = ReadSlot(0);
    if (slot && slot->blank())
        slot = ReadSlot(std::max(slot->end, slot->record.id | std::uint64_t{slot->record.try_count} << 32));
    while (slot && slot->blank())
        slot = ReadSlot(slot->end);
    return slot;
}

std::optional<queue_record> RecordFile::Front()
{
    if (std::optional<Slot> slot = FirstLiveSlot())
        return std::move(slot->record);
    WipeAndCut(0, 0);
    return {};
}

void RecordFile::PopFront()
{
    const std::optional<Slot> slot = FirstLiveSlot();
    if (!slot || slot->end == size_)
        return WipeAndCut(slot ? slot->offset : 0, 0);

    ByteWriter blank;
    blank.zeros(kWordsSize);
    for (const auto member : kTexts) {
        const auto length = static_cast<std::uint16_t>((slot->record.*member).length());
        blank.u16(length).zeros(std::size_t{2} * length);
    }
    file_.write_at(slot->offset, blank.view());
    file_.write_at(0, ByteWriter().u64(slot->end).view());
}

std::vector<queue_record> RecordFile::ReadAll() const
{
    std::vector<queue_record> records;
    for (std::optional<Slot> slot = FirstLiveSlot(); slot; slot = ReadSlot(slot->end))
        if (!slot->blank())
            records.push_back(std::move(slot->record));
    return records;
}

void RecordFile::Append(const queue_record& record)
{
    ByteWriter bytes;
    Encode(record, bytes);
    try {
        file_.write_at(size_, bytes.view());
    } catch (const generic_error&) {
        (void)platform::Truncate(file_.descriptor(), size_);
        throw;
    }
    size_ += bytes.size();
}

void RecordFile::DropDamagedTail()
{
    std::uint64_t end = 0;
    for (std::optional<Slot> slot = FirstLiveSlot(); slot; slot = ReadSlot(end))
        end = slot->end;
    WipeAndCut(end, end);
}

void RecordFile::Replace(const std::vector<queue_record>& records)
{
    // A fixed name, so that what a crash left there is found and wiped.
    RecordFile sibling(file_.get_name() + u".new");
    sibling.WipeAndCut(0, 0);
    if (records.empty()) {
        xfile::delete_file(sibling.file_.get_name());
    } else {
        ByteWriter bytes;
        for (const queue_record& record : records)
            Encode(record, bytes);
        sibling.file_.write_at(0, bytes.view());
        sibling.file_.flush();
        Check(platform::Rename(sibling.file_.get_name().native(), file_.get_name().native(),
                               platform::Existing::Replace),
              u"Shredding queue : ", file_.get_name());
    }
    WipeAndCut(0, 0);
}

void RecordFile::WipeAndCut(std::uint64_t offset, std::uint64_t new_size)
{
    if (new_size == size_)
        return;
    const Bytes zeros(std::min<std::uint64_t>(kWipeBlockSize, size_ - offset));
    for (; offset < size_; offset += zeros.size())
        file_.write_at(offset, ByteView(zeros).first(std::min<std::uint64_t>(zeros.size(), size_ - offset)));
    file_.flush();
    file_.set_size(new_size);
    size_ = new_size;
}

} // namespace velkarn::shredding_queue
