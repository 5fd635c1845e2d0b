#include "shred/name_restorer.h"

#include "base/path.h"
#include "shred/run_journal.h"

namespace velkarn {

using shredding_queue::queue_record;

void NameRestorer::Restore(const queue_record& record)
{
    Settle(record.current_path());
    // Withdrawn before its name comes back, and on record until it has it, so that a kill meanwhile leaves
    // the next run its name to restore and nothing to shred.
    queue_record withdrawn = record;
    RecordWithdrawn(withdrawn);
    if (withdrawn.UndoRename())
        Unrecord(withdrawn);
    else
        waiting_.push_back(std::move(withdrawn));
}

void NameRestorer::Settle(const xstring& folder)
{
    const auto inside = [&](const queue_record& record) {
        return IsPathWithin(record.current_path(), folder);
    };
    // Each success may free the name that another one needs.
    const auto settled = [&](const queue_record& record) {
        if (!inside(record) || !record.UndoRename())
            return false;
        Unrecord(record);
        return true;
    };
    while (std::erase_if(waiting_, settled) > 0)
        continue;
    for (const queue_record& record : waiting_) {
        if (inside(record)) {
            reporter_.NameLost(record);
            Unrecord(record);
        }
    }
    std::erase_if(waiting_, inside);
}

} // namespace velkarn
