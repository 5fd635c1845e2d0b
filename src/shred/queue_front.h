#pragma once

#include "shred/handler.h"
#include "shred/reporter.h"

namespace velkarn {

/// The absolute path of an object, with the links above it resolved and without trailing slashes. Throws for
/// the root and for a path that ends in "." or "..".
xstring LocateShredObject(const xstring& path);

/// Decides where objects enter the queues. Paths are those of LocateShredObject.
class ShredQueueFront {
public:
    ShredQueueFront(shredding_queue::handler& handler, ShredReporter& reporter)
        : handler_(handler), reporter_(reporter)
    {}

    /// Reports and throws when the object itself cannot be queued.
    void EnqueueObject(const xstring& path, unsigned passes, ShredReport report);
    void EnqueueFolderIfEmpty(const xstring& path, ShredReport report);
    /// What runs that are gone left of their work (TakeOverDeadRuns), reported as asked or, without a value,
    /// as each object was queued. Returns the paths of those that were queued.
    std::vector<xstring> EnqueueLeftovers(std::optional<ShredReport> report);

private:
    struct WalkedFolder;

    void EnqueueFile(const shredding_queue::queue_record& record);
    /// `parent` is the open folder that holds the root.
    void EnqueueDirectory(int parent, shredding_queue::queue_record root);
    WalkedFolder Enter(int parent, shredding_queue::queue_record record);
    void Leave(const WalkedFolder& folder);
    void Withdraw(const shredding_queue::queue_record& record);
    void Announce() const;

    shredding_queue::handler& handler_;
    ShredReporter& reporter_;
    std::uint64_t queued_ = 0;
};

} // namespace velkarn
