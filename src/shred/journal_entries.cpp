#include "shred/journal_entries.h"

#include "base/check.h"

#include <algorithm>

namespace velkarn::shredding_queue::journal {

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

} // namespace velkarn::shredding_queue::journal
