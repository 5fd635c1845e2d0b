#pragma once

#include "shred/reporter.h"

namespace velkarn {

/// Gives objects their names back. A short name may meanwhile be the random name of a neighbour, so an object
/// whose name is taken waits until the neighbours are gone or restored.
class NameRestorer {
public:
    explicit NameRestorer(ShredReporter& reporter) : reporter_(reporter) {}

    /// A folder must come after its contents.
    void Restore(const shredding_queue::queue_record& record);
    /// Tries those that wait once more, and reports the ones that have to keep their random names.
    void Finish() { Settle(u"/"); }

private:
    void Settle(const xstring& folder);

    ShredReporter& reporter_;
    std::vector<shredding_queue::queue_record> waiting_;
};

} // namespace velkarn
