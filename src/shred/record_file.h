#pragma once

#include "base/xfile.h"
#include "shred/queue_record.h"

#include <optional>
#include <vector>

namespace velkarn::shredding_queue {

/// A queue or list on disk, open while its mutex is held.
///
/// Records follow one another without a header. Each is four little-endian 32-bit words (id, try count,
/// passes word, attributes) and three texts (folder, current name, initial name), each a 16-bit length and
/// that many UTF-16 units. The first record that is cut short or makes no sense ends the data.
///
/// Moving the rest up for each record taken would be quadratic, and a crash halfway would tear it. So a taken
/// record is blanked where it lies, keeping only its lengths, and the file is emptied with the last one. A
/// blank record at the start holds, in its first two words, the offset up to which all are blank.
class RecordFile {
public:
    /// Creates the file when it is missing.
    explicit RecordFile(const xstring& path);

    /// Empties a file that has no whole record left.
    std::optional<queue_record> Front();
    void PopFront();
    std::vector<queue_record> ReadAll() const;

    /// A failure leaves the file as it was.
    void Append(const queue_record& record);
    /// Removes what a writer that died left of its record, which would swallow the next one.
    void DropDamagedTail();
    /// All or nothing. The object is of no use afterwards.
    void Replace(const std::vector<queue_record>& records);

private:
    struct Slot {
        queue_record record;
        std::uint64_t offset;
        std::uint64_t end;

        bool blank() const { return record.passes_word == 0; }
    };

    std::optional<Slot> ReadSlot(std::uint64_t offset) const;
    std::optional<Slot> FirstLiveSlot() const;
    /// Names must not linger in freed blocks, so the file is overwritten from `offset` and synced first.
    void WipeAndCut(std::uint64_t offset, std::uint64_t new_size);

    xfile file_;
    std::uint64_t size_;
};

} // namespace velkarn::shredding_queue
