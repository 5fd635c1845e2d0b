#include "shred/name_restorer.h"

#include "base/path.h"

namespace velkarn {

using shredding_queue::queue_record;

void NameRestorer::Restore(const queue_record& record)
{
    Settle(record.current_path());
    if (!record.UndoRename())
        waiting_.push_back(record);
}

void NameRestorer::Settle(const xstring& folder)
{
    const auto inside = [&](const queue_record& record) {
        return IsPathWithin(record.current_path(), folder);
    };
    // Each success may free the name that another one needs.
    while (std::erase_if(waiting_, [&](const queue_record& r) { return inside(r) && r.UndoRename(); }) > 0)
        continue;
    for (const queue_record& record : waiting_)
        if (inside(record))
            reporter_.NameLost(record);
    std::erase_if(waiting_, inside);
}

} // namespace velkarn
