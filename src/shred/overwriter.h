#pragma once

#include "base/xfile.h"
#include "components/component.h"
#include "platform/file_io.h"

#include <chrono>
#include <functional>
#include <optional>

namespace velkarn {

class IRandomGenerator;
namespace shredding_queue {
struct queue_record;
}

/// Overwrites files in place, where they hold data: the holes of a sparse file stay holes. Every pass repeats
/// one block, and is on disk before the next begins.
class FileOverwriter {
public:
    /// Called before every block with the part of the file's passes that is done; it may block or throw.
    using PausePoint = std::function<void(double done)>;

    /// `busy_delay` lies between the attempts to open a file that another program is using.
    explicit FileOverwriter(std::chrono::milliseconds busy_delay);

    enum class Outcome {
        Emptied,
        NoContents, ///< A link or a special file, which is not opened.
        Shared,     ///< The contents have further names, and are left alone.
    };

    /// The record's object in the open folder. Throws object_replaced when another file stands there.
    Outcome OverwriteFile(int folder, const shredding_queue::queue_record& record, const PausePoint& pause);

    /// What the last pass wrote.
    ByteView pattern() const { return block_; }

private:
    struct Pass {
        std::uint64_t length;
        std::optional<std::uint8_t> byte; ///< Random bytes when there is none.
    };

    static std::vector<Pass> Schedule(const xfile& file, unsigned passes);
    xfile OpenForOverwrite(const platform::At& object, const xstring& path, const PausePoint& pause) const;
    /// Writes the pass's bytes over the parts of the file that hold data.
    void WritePass(xfile& file, const Pass& pass, const std::vector<platform::Extent>& data,
                   const PausePoint& pause);

    const std::chrono::milliseconds busy_delay_;
    const ComponentPtr component_;
    IRandomGenerator& random_;
    Bytes block_;
};

} // namespace velkarn
