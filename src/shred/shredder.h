#pragma once

#include "shred/shred_options.h"

#include <memory>
#include <vector>

namespace velkarn {

namespace shredding_queue {
class handler;
}
class ShredQueueFront;
class ShredReporter;
class ShreddingEngine;

/// Destroys files and folder trees for good. Every path is literal: "*" and "?" are name characters. Links
/// and special files are only unlinked, and no mount is entered. One thread uses a shredder at a time.
class ShredderBase {
public:
    ShredderBase(const ShredderBase&) = delete;
    ShredderBase& operator=(const ShredderBase&) = delete;
    virtual ~ShredderBase();

    /// Queues a file or a whole tree, which gets its random name at once. When the object itself cannot be
    /// queued it stays as it was and the error is thrown; failures further down a tree are reported and
    /// counted.
    void Enqueue(const xstring& path, unsigned passes = kDefaultPasses,
                 ShredReport report = ShredReport::Ask);

    /// Queues a folder without its contents: it goes if it is empty once the queued work is done, and
    /// otherwise stays untouched, which is no failure. Queue what it holds first, sub-folders included.
    void EnqueueFolderIfEmpty(const xstring& folder, ShredReport report = ShredReport::Ask);

    /// Queues again what runs that ended before their work was done had taken in hand, each object under its
    /// own name again, and says so for each. Returns the paths of those that were queued.
    std::vector<xstring> EnqueueLeftovers(ShredReport report = ShredReport::Ask);

    /// Has the queued objects destroyed.
    virtual void Start() = 0;

    /// Enqueue, then Start.
    void Shred(const xstring& path, unsigned passes = kDefaultPasses, ShredReport report = ShredReport::Ask);

    /// How often this object has had to leave something behind, a stopped run included.
    std::size_t failures() const;

protected:
    explicit ShredderBase(std::unique_ptr<shredding_queue::handler> handler);

    const std::unique_ptr<shredding_queue::handler> handler_;
    const std::unique_ptr<ShredReporter> reporter_;
    const std::unique_ptr<ShredQueueFront> front_;
};

/// Shreds on the calling thread. Needs the pseudo-random component to be registered.
class Shredder : public ShredderBase {
public:
    explicit Shredder(ShredObserver observer = {});
    /// Objects that were queued and never started get their names back.
    ~Shredder() override;

    /// Returns when the work is done. Failures are reported and counted, not thrown.
    void Start() override;

    /// Shreds the objects in turn, passing over those that are gone and going on after a failure.
    void ShredEach(const std::vector<xstring>& paths, unsigned passes, ShredReport report);
    /// The same for objects that do not overlap, but all lose their names before the first is overwritten, so
    /// that nothing saved under one of them during a long run is destroyed.
    void ShredTogether(const std::vector<xstring>& paths, unsigned passes, ShredReport report);

private:
    /// Without those that are gone or cannot be found.
    std::vector<xstring> Locate(const std::vector<xstring>& paths, ShredReport report);
    /// False when the object is gone, or its failure has been reported and counted.
    bool TryEnqueue(const xstring& object, unsigned passes, ShredReport report);

    const std::unique_ptr<ShreddingEngine> engine_;
};

/// Hands objects to the Shredder program through the queues on disk, where they outlive this process.
class AsyncShredder : public ShredderBase {
public:
    AsyncShredder();

    /// StartShredderProgram; does not wait.
    void Start() override;
};

} // namespace velkarn
