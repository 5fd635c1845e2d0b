#include "engines/storage/extract_pipeline.h"

#include "base/check.h"
#include "base/error.h"
#include "engines/storage/content_reader.h"
#include "platform/process.h"

namespace velkarn::storage {
namespace {

constexpr std::size_t kMaxBatchFiles = 64;
// A batch keeps its folders open, and descriptors are few.
constexpr std::size_t kMaxBatchFolders = 8;
// What a batch may read beside its files in order to read them all with one call.
constexpr std::uint64_t kMostUnneededBytes = 64 << 10;
// Files that wait to replace others, and the outcomes held behind them, beyond which the extraction waits for
// them to be put in place.
constexpr std::size_t kMostHeldOutcomes = 1 << 16;
// Each folder of theirs is held open with them, and the writers, the walk and the replaced files that are
// being freed need descriptors too.
constexpr std::size_t kShareOfDescriptorsForHeldFolders = 4;
constexpr std::size_t kFewestHeldFolders = 64;

/// Marks a failure to write a file's bytes, which ends the run whatever its cause.
struct WriteFailure {
    std::exception_ptr cause;
};

void WriteFrame(const OutputFile& file, const Content& content, std::size_t index, ByteView plain)
{
    try {
        if (!content.sparse())
            return file.WriteAt(index * kFrameSize, plain);
        for (const platform::Extent& place : content.PlacesOfFrame(index)) {
            file.WriteSparseAt(place.offset, plain.first(place.size));
            plain = plain.subspan(place.size);
        }
    } catch (const generic_error&) {
        throw WriteFailure{std::current_exception()};
    }
}

/// Returns the temporary name under which a file that replaces another waits.
std::string Publish(OutputFile& file, const OutputFolder& folder, const Output& output)
{
    const Node& node = *output.node;
    if (node.content.sparse())
        file.SetSize(node.content.size);
    file.SetModeAndTime(node.mode, node.modified);
    if (output.replaces)
        return file.Park();
    file.Publish(folder, output.name, platform::Existing::Keep);
    return {};
}

} // namespace

struct ExtractPipeline::LargeFile {
    FolderPtr folder;
    const Output* output;
    std::optional<OutputFile> file;
    std::exception_ptr failure;
};

ExtractPipeline::ExtractPipeline(const StorageFile& file, Dialogue& dialogue, ExtractReport& report)
    : file_(file), dialogue_(dialogue), report_(report),
      most_held_folders_(
          std::max(platform::DescriptorLimit() / kShareOfDescriptorsForHeldFolders, kFewestHeldFolders)),
      codec_(file.keys()), work_(file.keys())
{}

void ExtractPipeline::Submit(const FolderPtr& folder, const Output& output)
{
    const Content& content = output.node->content;
    if (content.frames.size() > 1) {
        SubmitBatch();
        SubmitLarge(folder, output);
        return;
    }
    batch_folders_ += batch_.empty() || batch_.back().folder != folder;
    batch_bytes_ += content.plain_size();
    batch_.push_back({folder, &output});
    if (batch_.size() == kMaxBatchFiles || batch_folders_ == kMaxBatchFolders || batch_bytes_ >= kFrameSize)
        SubmitBatch();
}

void ExtractPipeline::Drain()
{
    SubmitBatch();
    work_.Drain();
    EnterReplaced(true);
}

void ExtractPipeline::ReportFailure(const xstring& path, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WriteFailure& write) {
        std::rethrow_exception(write.cause);
    } catch (const win_error& error) {
        if (error.code() == ErrorCode::DiskFull || error.code() == ErrorCode::HandleDiskFull)
            throw;
    } catch (const generic_error&) {
    }
    dialogue_.ReportFailure(path, failure, report_.failed);
}

void ExtractPipeline::SubmitBatch()
{
    if (batch_.empty())
        return;
    const auto batch = std::make_shared<std::vector<SmallFile>>(std::exchange(batch_, {}));
    batch_bytes_ = 0;
    batch_folders_ = 0;
    // A failure outside the batch's files leaves unknown which of them were written, so it ends the run
    // rather than report them as extracted.
    work_.Submit([this, batch](Codec& codec) { WriteBatch(*batch, codec); },
                 [this, batch](std::exception_ptr failure) {
                     if (failure)
                         std::rethrow_exception(failure);
                     FinishBatch(*batch);
                 });
}

/// All of the batch is decrypted and checked before it takes its turn in a folder, which it then spends on
/// writing and naming alone.
void ExtractPipeline::WriteBatch(std::vector<SmallFile>& batch, Codec& codec)
{
    const BlockPtr plain = blocks_.Take(), stored = blocks_.Take();
    const std::uint64_t stored_start = ReadTogether(batch, *stored);
    std::vector<std::size_t> ends;
    ends.reserve(batch.size());
    for (SmallFile& small : batch) {
        try {
            const Content& content = small.output->node->content;
            if (stored->size() == 0)
                plain->Write(ReadSmallContent(file_, content, codec));
            else
                plain->Write(DecodeSmallContent(
                    content, stored->view().subspan(content.offset - stored_start, content.stored_size),
                    codec));
        } catch (...) {
            small.failure = std::current_exception();
        }
        ends.push_back(plain->size());
    }

    std::optional<OutputFolder::Turn> turn;
    const OutputFolder* turn_folder = nullptr;
    for (std::size_t index = 0, start = 0; index < batch.size(); start = ends[index++]) {
        SmallFile& small = batch[index];
        if (small.failure)
            continue;
        if (small.folder.get() != turn_folder) {
            turn.reset();
            turn.emplace(*small.folder);
            turn_folder = small.folder.get();
        }
        try {
            const Node& node = *small.output->node;
            OutputFile file(*small.folder, small.output->name, node.mode);
            WriteFrame(file, node.content, 0, plain->view().subspan(start, ends[index] - start));
            if (std::string parked = Publish(file, *small.folder, *small.output); !parked.empty())
                small.parked = {small.folder, std::move(parked)};
        } catch (...) {
            small.failure = std::current_exception();
        }
    }
}

/// Files that lie close together in the storage are read with one call. Returns where `stored` starts; it
/// stays empty when they lie too far apart, or cannot be read.
std::uint64_t ExtractPipeline::ReadTogether(const std::vector<SmallFile>& batch, Block& stored) const
{
    std::uint64_t start = UINT64_MAX, end = 0, needed = 0;
    for (const SmallFile& small : batch) {
        const Content& content = small.output->node->content;
        start = std::min(start, content.offset);
        end = std::max(end, content.offset + content.stored_size);
        needed += content.stored_size + content.header_size;
    }
    if (end <= start || end - start > needed + kMostUnneededBytes)
        return 0;
    try {
        if (!file_.ReadAt(start, stored.Reset(end - start)))
            stored.Cut(0);
    } catch (const generic_error&) {
        // Each file then meets the error on its own, and it is reported for each.
        stored.Cut(0);
    }
    return start;
}

void ExtractPipeline::FinishBatch(std::vector<SmallFile>& batch)
{
    std::uint64_t bytes = 0;
    for (const SmallFile& small : batch)
        bytes += small.output->node->content.plain_size();
    const SmallFile& last = batch.back();
    dialogue_.ShowText(last.folder->PathOf(last.output->name));
    dialogue_.Advance(bytes, batch.size());
    for (SmallFile& small : batch)
        Enter({small.folder, small.output, small.failure, std::move(small.parked)});
}

/// This thread decrypts, since cipher and tag run in order; the others expand and write.
void ExtractPipeline::SubmitLarge(const FolderPtr& folder, const Output& output)
{
    const Content& content = output.node->content;
    const std::shared_ptr<LargeFile> large(new LargeFile{folder, &output});
    FrameReader reader(file_, content, codec_);
    for (std::size_t index = 0; index < content.frames.size() && !large->failure; ++index) {
        const BlockPtr frame = blocks_.Take();
        try {
            if (!large->file)
                large->file.emplace(*folder, output.name, output.node->mode);
            reader.Next(*frame);
        } catch (const generic_error&) {
            large->failure = std::current_exception();
            break;
        }
        SubmitFrame(large, index, frame);
    }
    work_.Submit({}, [this, large](auto) { FinishLarge(*large); });
}

void ExtractPipeline::SubmitFrame(const std::shared_ptr<LargeFile>& large, std::size_t index,
                                  const BlockPtr& frame)
{
    const Content& content = large->output->node->content;
    work_.Submit(
        [large, index, frame, &content](Codec& codec) {
            codec.ExpandFrame(frame->view(), content.PlainFrameSize(index), codec.plain);
            WriteFrame(*large->file, content, index, codec.plain.view());
        },
        [this, large, index, &content](std::exception_ptr failure) {
            if (!large->failure)
                large->failure = failure;
            if (index == 0)
                dialogue_.ShowText(large->folder->PathOf(large->output->name));
            dialogue_.Advance(content.PlainFrameSize(index), index == 0, index + 1, content.frames.size());
        });
}

void ExtractPipeline::FinishLarge(LargeFile& large)
{
    ParkedFile parked;
    try {
        if (!large.failure) {
            if (std::string name = Publish(*large.file, *large.folder, *large.output); !name.empty())
                parked = {large.folder, std::move(name)};
        }
    } catch (const generic_error&) {
        large.failure = std::current_exception();
    }
    large.file.reset();
    Enter({large.folder, large.output, large.failure, std::move(parked)});
}

void ExtractPipeline::Enter(Outcome outcome)
{
    if (outcome.parked.empty() && replacements_.empty())
        return Report(outcome);
    replacements_.Add(std::move(outcome));
    EnterReplaced(false);
}

void ExtractPipeline::EnterReplaced(bool all)
{
    while (auto batch = replacements_.NextDone(all || replacements_.size() >= kMostHeldOutcomes ||
                                               replacements_.folders() >= most_held_folders_)) {
        // None of the batch has its name then, and its files go with it.
        if (batch->failure)
            std::rethrow_exception(batch->failure);
        for (const Outcome& outcome : batch->outcomes)
            Report(outcome);
    }
}

void ExtractPipeline::Report(const Outcome& outcome)
{
    const xstring path = outcome.folder->PathOf(outcome.output->name);
    if (outcome.failure)
        ReportFailure(path, outcome.failure);
    else
        report_.extracted.push_back(path);
}

} // namespace velkarn::storage
