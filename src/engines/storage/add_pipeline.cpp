#include "engines/storage/add_pipeline.h"

#include "base/error.h"
#include "engines/storage/large_source.h"
#include "engines/storage/ordered_work.h"
#include "engines/storage/reading_turns.h"
#include "engines/storage/source_file.h"
#include "engines/storage/task_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace velkarn::storage {
namespace {

constexpr std::size_t kMaxBatchJobs = 256;
// Files opened ahead of their frames, so that their digests are under way when their turn comes.
constexpr std::size_t kMaxFilesAhead = 64;
// What those files hold, together: the reads of their frames then find in memory what the reads of their
// digests have just brought in, rather than wait for a disk once more.
constexpr std::uint64_t kMaxBytesAhead = std::uint64_t{1} << 30;
// Large files are far fewer than the frames of each: these keep up with the frames of all cores, and leave
// the cores to them.
constexpr unsigned kMaxDigestThreads = 4;

struct Batch {
    std::vector<AddJob*> jobs;
    std::uint64_t bytes = 0;
    BlockPtr output;
};

/// A small file whose bytes are at hand.
struct Digesting {
    Node* node;
    ByteView plain;
};

/// Two digests take little longer than one, for the length that they share: files of like size go together.
void DigestInPairs(const std::vector<Digesting>& files)
{
    std::vector<const Digesting*> by_size;
    by_size.reserve(files.size());
    for (const Digesting& file : files)
        by_size.push_back(&file);
    std::ranges::sort(by_size, std::greater{}, [](const Digesting* file) { return file->plain.size(); });
    for (std::size_t index = 0; index < by_size.size(); index += 2) {
        md5_context first, second;
        if (index + 1 < by_size.size())
            MD5UpdateTwo(first, by_size[index]->plain, second, by_size[index + 1]->plain);
        else
            MD5Update(first, by_size[index]->plain);
        by_size[index]->node->content.digest = MD5Final(first);
        if (index + 1 < by_size.size())
            by_size[index + 1]->node->content.digest = MD5Final(second);
        Wipe(&first, sizeof first);
        Wipe(&second, sizeof second);
    }
}

} // namespace

class ContentStore::Pipeline {
public:
    Pipeline(StorageFile& file, Dialogue& dialogue, std::vector<xstring>& failed)
        : writer_(file.writer()), dialogue_(dialogue), failed_(failed),
          block_size_(file.keys().algorithms().cipher.block_size), codec_(file.keys()), work_(file.keys())
    {}

    void Store(AddJob& job)
    {
        const std::uint64_t size = job.has_content() ? job.source.size : 0;
        total_bytes_ += size;
        ++total_files_;
        if (batch_.bytes + size > kFrameSize || batch_.jobs.size() == kMaxBatchJobs)
            QueueBatch();
        if (size > kFrameSize) {
            QueueLarge(job, LargeSource::Digesting::Ahead);
        } else {
            batch_.jobs.push_back(&job);
            batch_.bytes += size;
        }
        SubmitQueued(Until::NotFarAhead);
    }

    void Finish()
    {
        dialogue_.SetTotal(total_bytes_, total_files_);
        QueueBatch();
        for (;;) {
            SubmitQueued(Until::Empty);
            work_.Drain();
            if (outgrown_.empty() && read_again_.empty())
                break;
            // One at a time, as the walk finds them, so that only as many are open.
            for (AddJob* job : std::exchange(outgrown_, {})) {
                QueueLarge(*job, LargeSource::Digesting::Ahead);
                SubmitQueued(Until::NotFarAhead);
            }
            for (AddJob* job : std::exchange(read_again_, {})) {
                QueueLarge(*job, LargeSource::Digesting::FromFrames);
                SubmitQueued(Until::NotFarAhead);
            }
        }
        tag_lane_.Wait();
    }

private:
    /// Work that waits for room among the tasks in flight: a batch, a large file, or a file that could not be
    /// opened.
    struct Queued {
        std::shared_ptr<Batch> batch;
        std::shared_ptr<LargeSource> file;
        std::size_t next_frame = 0;
        AddJob* unopened = nullptr;
    };

    void QueueBatch()
    {
        if (!batch_.jobs.empty())
            queue_.push_back({.batch = std::make_shared<Batch>(std::exchange(batch_, {}))});
    }

    /// Opens the file, and starts on its digest at once.
    void QueueLarge(AddJob& job, LargeSource::Digesting digesting)
    {
        std::shared_ptr<LargeSource> file;
        try {
            SourceFolders folders;
            file = std::make_shared<LargeSource>(job, folders, block_size_, digesting);
        } catch (const generic_error&) {
            job.failure = std::current_exception();
            queue_.push_back({.unopened = &job});
            return;
        }
        if (digesting == LargeSource::Digesting::Ahead) {
            {
                const std::lock_guard lock(to_digest_mutex_);
                to_digest_.push_back(file);
            }
            // Each task takes whichever files are waiting, so every file is taken by one of them.
            digests_.Post([this](const std::atomic<bool>& stopping) {
                LargeSource::DigestAhead([this] { return NextToDigest(); }, blocks_, stopping);
            });
            bytes_ahead_ += job.node->content.plain_size();
        }
        queue_.push_back({.file = file});
        ++files_queued_;
    }

    std::shared_ptr<LargeSource> NextToDigest()
    {
        const std::lock_guard lock(to_digest_mutex_);
        if (to_digest_.empty())
            return nullptr;
        std::shared_ptr<LargeSource> file = std::move(to_digest_.front());
        to_digest_.pop_front();
        return file;
    }

    /// What the digest of a queued file has read, or is about to, that its frames have not been submitted
    /// for.
    static std::uint64_t BytesAhead(const Queued& queued)
    {
        const Content& content = queued.file->job.node->content;
        if (queued.file->digesting != LargeSource::Digesting::Ahead)
            return 0;
        return content.plain_size() -
               std::min<std::uint64_t>(content.plain_size(), queued.next_frame * kFrameSize);
    }

    enum class Until {
        NotFarAhead, ///< Until the work is full, and further once too many files or bytes are ahead.
        Empty,
    };

    /// Hands on what is ready, and submits from the queue, waiting for room as needed.
    void SubmitQueued(Until until)
    {
        work_.FinishReady();
        bool far_ahead = false;
        const auto enough = [&] {
            if (until == Until::Empty)
                return false;
            if (files_queued_ >= kMaxFilesAhead || bytes_ahead_ > kMaxBytesAhead)
                far_ahead = true;
            else if (files_queued_ < kMaxFilesAhead / 2 && bytes_ahead_ <= kMaxBytesAhead / 2)
                far_ahead = false;
            return !far_ahead && work_.full();
        };
        while (!queue_.empty() && !enough()) {
            Queued& next = queue_.front();
            if (next.batch) {
                SubmitBatch(next.batch);
            } else if (next.unopened) {
                work_.Submit({}, [this, &job = *next.unopened](auto) {
                    dialogue_.ReportFailure(job.source.path, job.failure, failed_);
                });
            } else if (!next.file->job.failure &&
                       next.next_frame < next.file->job.node->content.frame_count()) {
                const std::uint64_t before = BytesAhead(next);
                SubmitFrame(next.file, next.next_frame++);
                bytes_ahead_ -= before - BytesAhead(next);
                continue;
            } else {
                bytes_ahead_ -= BytesAhead(next);
                --files_queued_;
            }
            queue_.pop_front();
        }
    }

    void SubmitBatch(const std::shared_ptr<Batch>& batch)
    {
        batch->output = blocks_.Take();
        work_.Submit([this, batch](Codec& codec) { EncodeBatch(*batch, codec); },
                     [this, batch](std::exception_ptr failure) {
                         if (failure)
                             std::rethrow_exception(failure);
                         FinishBatch(*batch);
                     });
    }

    /// The files are read before any of them is encoded, so that only a few threads at a time open and
    /// close files: each of those calls takes the lock of the process's table of descriptors, and when
    /// files are small, threads that take turns for it spend more time waiting than reading. Files that
    /// have grown since they were planned are read a frame's worth at a time.
    void EncodeBatch(Batch& batch, Codec& codec) const
    {
        SourceFolders folders;
        for (std::size_t first = 0, end = 0; first < batch.jobs.size(); first = end) {
            codec.plain.Cut(0);
            codec.ends.clear();
            {
                ReadingTurns::Turn turn(reading_turns_);
                do {
                    AddJob& job = *batch.jobs[end++];
                    if (job.has_content())
                        ReadSmall(job, folders, codec.plain);
                    codec.ends.push_back(codec.plain.size());
                } while (end < batch.jobs.size() && codec.plain.size() < kFrameSize);
                turn.Read(end - first);
            }
            std::vector<Digesting> digesting;
            for (std::size_t index = first, start = 0; index < end; start = codec.ends[index++ - first]) {
                AddJob& job = *batch.jobs[index];
                if (job.has_content() && !job.failure && job.node->content.size <= kFrameSize)
                    digesting.push_back({job.node.get(), codec.plain.view().subspan(
                                                             start, codec.ends[index - first] - start)});
            }
            DigestInPairs(digesting);
            for (const auto& [node, plain] : digesting) {
                codec.EncodeDigested(plain, policy_.LevelFor(node->name), node->content, *batch.output);
                codec.EncodeHeader(node->content, node->Path(), *batch.output);
            }
        }
    }

    /// Appends the file's bytes to `plain`, unless it fails or has outgrown a frame.
    void ReadSmall(AddJob& job, SourceFolders& folders, Block& plain) const
    {
        const std::size_t start = plain.size();
        try {
            const SourceFile source(job, folders, block_size_);
            if (job.node->content.size > kFrameSize)
                return;
            source.ReadFrame(0, plain);
            job.changed = source.HasChanged();
        } catch (const generic_error&) {
            job.failure = std::current_exception();
            plain.Cut(start);
        }
    }

    void FinishBatch(const Batch& batch)
    {
        const std::uint64_t offset = batch.output->size() > 0 ? writer_.Append(batch.output) : 0;
        for (AddJob* job : batch.jobs) {
            if (job->failure) {
                dialogue_.ReportFailure(job->source.path, job->failure, failed_);
            } else if (!job->has_content()) {
                job->stored = true;
            } else if (job->source.size > kFrameSize) {
                outgrown_.push_back(job);
            } else {
                job->node->content.offset += offset;
                job->stored = true;
            }
        }
        dialogue_.ShowText(batch.jobs.back()->source.path);
        dialogue_.Advance(batch.bytes, batch.jobs.size());
    }

    void SubmitFrame(const std::shared_ptr<LargeSource>& file, std::size_t index)
    {
        const std::uint32_t level = policy_.LevelFor(file->job.node->name);
        const bool last = index + 1 == file->job.node->content.frame_count();
        const BlockPtr plain = blocks_.Take(), frame = blocks_.Take();
        work_.Submit(
            [=](Codec& codec) {
                file->source.ReadFrame(index, *plain);
                codec.CompressFrame(plain->view(), level, *frame);
                file->Digest(index, plain);
            },
            [=, this](std::exception_ptr failure) {
                if (file->job.failure)
                    return;
                if (failure)
                    AbandonLarge(*file, failure);
                else
                    FinishFrame(file, plain, *frame, last);
            });
    }

    /// What has been written of it stays behind as unused space.
    void AbandonLarge(LargeSource& file, std::exception_ptr failure)
    {
        file.Abandon();
        file.job.failure = failure;
        tag_lane_.Wait();
        dialogue_.ReportFailure(file.job.source.path, failure, failed_);
    }

    void FinishFrame(const std::shared_ptr<LargeSource>& file, const BlockPtr& plain, const Block& frame,
                     bool last)
    {
        Content& content = file->job.node->content;
        if (content.frames.empty()) {
            dialogue_.ShowText(file->job.source.path);
            content.offset = writer_.position();
            codec_.StartCipher(content, ciphertext_sink_);
            tag_lane_.Post([this, &content] { codec_.StartTag(content); });
        }
        content.frames.push_back(static_cast<std::uint32_t>(frame.size()));

        ciphertext_ = blocks_.Take();
        codec_.cipher().Write(frame.view());
        if (last)
            codec_.cipher().Done();
        content.stored_size += ciphertext_->size();
        tag_lane_.Post([this, block = ciphertext_] { codec_.tag().Update(block->view()); },
                       ciphertext_->size());
        writer_.Append(std::move(ciphertext_));

        if (last)
            FinishLarge(*file);
        const std::uint64_t holes = last ? content.size - content.plain_size() : 0;
        dialogue_.Advance(plain->size() + holes, last, content.frames.size(), content.frame_count());
    }

    void FinishLarge(LargeSource& file)
    {
        Node& node = *file.job.node;
        const std::optional<format8::Digest> digest = file.FinishDigest();
        if (!digest) {
            // What was written of it stays behind as unused space. Its tag is no longer touched once the
            // lane has caught up, so the file can be opened afresh.
            // It changed while it was stored, whatever the next read finds.
            tag_lane_.Wait();
            file.job.changed = true;
            read_again_.push_back(&file.job);
            return;
        }
        node.content.digest = *digest;

        const BlockPtr header = blocks_.Take();
        codec_.EncodeHeader(node.content, node.Path(), *header);
        writer_.Append(header);
        file.job.changed = file.job.changed || file.source.HasChanged();
        // The storing goes on while the tag is finished. The file counts as stored only once it has its tag,
        // which the lane does not get to when the run ends early.
        tag_lane_.Post([this, &job = file.job] {
            job.node->content.tag = codec_.FinishTag();
            job.stored = true;
        });
    }

    SegmentWriter& writer_;
    Dialogue& dialogue_;
    std::vector<xstring>& failed_;
    const std::size_t block_size_;
    const CompressionPolicy policy_;
    mutable ReadingTurns reading_turns_;
    BlockPool blocks_;
    Batch batch_;
    std::deque<Queued> queue_;
    std::size_t files_queued_ = 0;
    std::uint64_t bytes_ahead_ = 0; ///< Of the files queued, as BytesAhead counts them.
    std::uint64_t total_bytes_ = 0;
    std::size_t total_files_ = 0;
    std::vector<AddJob*> outgrown_;   ///< Small when they were planned, but large when they were opened.
    std::vector<AddJob*> read_again_; ///< Whose two reads differed.

    // For the large file at hand, whose cipher and digests each have to run in order.
    Codec codec_;
    BlockPtr ciphertext_;
    FunctionSink ciphertext_sink_{[this](ByteView bytes) { ciphertext_->Write(bytes); }};

    std::mutex to_digest_mutex_;
    std::deque<std::shared_ptr<LargeSource>> to_digest_; ///< In the order in which their frames come.

    // Last, so that their threads end before anything that they use.
    TaskPool digests_{u"compute the digests of files being stored", kMaxDigestThreads};
    Lane tag_lane_{u"authenticate a file being stored"};
    OrderedWork work_;
};

ContentStore::ContentStore(StorageFile& file, Dialogue& dialogue, std::vector<xstring>& failed)
    : pipeline_(std::make_unique<Pipeline>(file, dialogue, failed))
{}

ContentStore::~ContentStore() = default;

void ContentStore::Store(AddJob& job)
{
    pipeline_->Store(job);
}

void ContentStore::Finish()
{
    pipeline_->Finish();
}

} // namespace velkarn::storage
