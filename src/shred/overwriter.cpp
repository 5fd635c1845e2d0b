#include "shred/overwriter.h"

#include "base/check.h"
#include "base/error.h"
#include "components/loader.h"
#include "components/random.h"
#include "platform/file_io.h"
#include "shred/queue_record.h"
#include "shred/reach.h"

#include <algorithm>
#include <thread>

namespace velkarn {
namespace {

constexpr std::size_t kBlockSize = 0x10000;
constexpr std::uint64_t kWritebackSpan = 128 * kBlockSize;
constexpr std::uint64_t kFallbackClusterSize = 512;
constexpr int kOpenAttempts = 10;
constexpr std::uint8_t kFirstPattern = 0x09;
constexpr std::uint8_t kLastPattern = 0xF6;

ComponentPtr CreateGenerator()
{
    ComponentPtr component = CreateComponent(class_id::kPseudoRandom);
    if (!component)
        throw app_error(u"Shredding Engine : Unable to create pseudo-random numbers generator.");
    return component;
}

std::uint64_t GetClusterRoundedSize(const xfile& file)
{
    const auto volume = platform::StatVolume(file.descriptor());
    const std::uint64_t cluster = volume && volume->block_size ? volume->block_size : kFallbackClusterSize;
    return (file.size() + cluster - 1) / cluster * cluster;
}

/// The parts of a pass over `length` bytes that hold data. A hole is never written, lest the file system fill
/// it with new blocks that hold nothing of the file; where the data reaches the end, the pass covers the rest
/// of the last cluster too.
std::vector<platform::Extent> DataWithin(const std::vector<platform::Extent>& holes, std::uint64_t size,
                                         std::uint64_t length)
{
    std::vector<platform::Extent> data;
    std::uint64_t at = 0;
    for (const platform::Extent& hole : holes) {
        if (hole.offset > at)
            data.push_back({at, hole.offset - at});
        at = std::max(at, hole.offset + hole.size);
    }
    if (at < size)
        data.push_back({at, length - at});
    return data;
}

} // namespace

FileOverwriter::FileOverwriter(std::chrono::milliseconds busy_delay)
    : busy_delay_(busy_delay), component_(CreateGenerator()), random_(component_->As<IRandomGenerator>()),
      block_(kBlockSize)
{}

FileOverwriter::Outcome FileOverwriter::OverwriteFile(int folder, const shredding_queue::queue_record& record,
                                                      const PausePoint& pause)
{
    const xstring path = record.current_path();
    const platform::At object(folder, record.current_name.native());
    const FileStatus status = Check(record.Examine(folder), u"Shredding Engine : ", path);
    if (status.kind == FileKind::Link || status.kind == FileKind::Special)
        return Outcome::NoContents;
    if (status.kind == FileKind::File && status.hard_links > 1)
        return Outcome::Shared;
    // It may have had further names when it was queued.
    shredding_queue::GrantOwnerAccess(object, status);

    xfile file = OpenForOverwrite(object, path, pause);
    const FileStatus opened = file.status();
    // Whatever was renamed in between, only the file that was looked at is overwritten.
    if (opened.id != status.id)
        throw shredding_queue::object_replaced();
    if (opened.hard_links > 1)
        return Outcome::Shared;
    const std::vector<Pass> schedule = Schedule(file, record.passes());
    const std::uint64_t size = file.size();
    const std::vector<platform::Extent> holes =
        Check(platform::FindHoles(file.descriptor(), size), u"Shredding Engine : ", path);
    const auto count = static_cast<double>(schedule.size());
    for (std::size_t i = 0; i < schedule.size(); ++i)
        WritePass(file, schedule[i], DataWithin(holes, size, schedule[i].length),
                  [&](double done) { pause((static_cast<double>(i) + done) / count); });
    file.set_size(0);
    file.close();
    return Outcome::Emptied;
}

std::vector<FileOverwriter::Pass> FileOverwriter::Schedule(const xfile& file, unsigned passes)
{
    std::vector<Pass> schedule;
    const std::uint64_t size = file.size();
    if (size == 0)
        return schedule;
    // A small file may lie in the file system's own records, which a longer write would move it out of.
    if (size <= kBlockSize)
        schedule.push_back({size, {}});

    const std::uint64_t length = GetClusterRoundedSize(file);
    if (passes >= 3)
        schedule.push_back({length, kFirstPattern});
    schedule.insert(schedule.end(), passes >= 3 ? passes - 2 : 1, {length, {}});
    if (passes >= 2)
        schedule.push_back({length, kLastPattern});
    return schedule;
}

xfile FileOverwriter::OpenForOverwrite(const platform::At& object, const xstring& path,
                                       const PausePoint& pause) const
{
    const platform::OpenOptions options{
        .access = Access::Write, .share = Share::None, .links = Links::NoFollow};
    for (int attempt = 1;; ++attempt) {
        auto opened = platform::OpenFile(object, options);
        const bool busy = opened.error() == platform::kShareConflict;
        if (!busy || attempt == kOpenAttempts) {
            xfile file;
            file.attach(Check(std::move(opened), u"Shredding Engine : "), path);
            return file;
        }
        std::this_thread::sleep_for(busy_delay_);
        pause(0);
    }
}

void FileOverwriter::WritePass(xfile& file, const Pass& pass, const std::vector<platform::Extent>& data,
                               const PausePoint& pause)
{
    const auto block = std::span(block_).first(std::min<std::uint64_t>(kBlockSize, pass.length));
    if (pass.byte)
        std::fill(block.begin(), block.end(), *pass.byte);
    else
        random_.Fill(block);

    std::uint64_t total = 0;
    for (const platform::Extent& extent : data)
        total += extent.size;
    std::uint64_t written = 0;
    for (const platform::Extent& extent : data) {
        const std::uint64_t end = extent.offset + extent.size;
        for (std::uint64_t offset = extent.offset; offset < end; offset += kBlockSize) {
            pause(static_cast<double>(written) / static_cast<double>(total));
            if (offset > extent.offset && (offset - extent.offset) % kWritebackSpan == 0)
                platform::StartWriteback(file.descriptor(), offset - kWritebackSpan, kWritebackSpan);
            const std::uint64_t count = std::min<std::uint64_t>(kBlockSize, end - offset);
            file.write_at(offset, block.first(count));
            written += count;
        }
    }
    file.flush();
}

} // namespace velkarn
