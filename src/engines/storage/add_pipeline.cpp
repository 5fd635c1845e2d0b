#include "engines/storage/add_pipeline.h"

#include "base/error.h"
#include "engines/storage/ordered_work.h"
#include "engines/storage/source_file.h"
#include "platform/process.h"

#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>

namespace velkarn::storage {
namespace {

constexpr std::size_t kMaxBatchJobs = 64;
// Threads that read batches of small files at the same time while the files are found in memory. More of
// them mostly wait for one another in the kernel, for the table of descriptors; the other threads encode
// meanwhile. Where reading waits for a disk, every thread reads, so that the disk has many requests at once.
constexpr unsigned kMaxReaders = 4;
constexpr unsigned kAnyNumber = UINT_MAX;
// A batch whose reading waited this often, once for so many files or more, was read from a disk.
constexpr std::size_t kFilesPerWaitOnADisk = 8;

/// Lets only a few threads at a time read, unless reading waits for a disk. Those that wait for their turn
/// sleep, rather than spin as a semaphore would.
class Readers {
public:
    class [[nodiscard]] Turn {
    public:
        explicit Turn(Readers& readers) : readers_(readers)
        {
            std::unique_lock lock(readers_.mutex_);
            readers_.turn_ended_.wait(lock, [&] { return readers_.reading_ < readers_.limit_; });
            ++readers_.reading_;
            waits_ = platform::CountThreadWaits();
        }
        ~Turn()
        {
            {
                const std::lock_guard lock(readers_.mutex_);
                --readers_.reading_;
            }
            readers_.turn_ended_.notify_one();
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        /// Tells how reading these files went.
        void Read(std::size_t files)
        {
            const bool from_a_disk = (platform::CountThreadWaits() - waits_) * kFilesPerWaitOnADisk >= files;
            const unsigned limit = from_a_disk ? kAnyNumber : kMaxReaders;
            {
                const std::lock_guard lock(readers_.mutex_);
                if (readers_.limit_ == limit)
                    return;
                readers_.limit_ = limit;
            }
            readers_.turn_ended_.notify_all();
        }

    private:
        Readers& readers_;
        std::uint64_t waits_ = 0;
    };

private:
    std::mutex mutex_;
    std::condition_variable turn_ended_;
    unsigned reading_ = 0;
    unsigned limit_ = kMaxReaders;
};

struct Batch {
    std::vector<AddJob*> jobs;
    std::uint64_t bytes = 0;
    BlockPtr output;
};

/// Its digest takes its frames in order, on whichever thread has the next one due; so the digests of the
/// large files in flight are computed side by side, and no thread waits for another's frame.
class LargeFile {
public:
    LargeFile(AddJob& owner, SourceFolders& folders, std::size_t block_size)
        : job(owner), source(owner, folders, block_size)
    {}

    /// Called once for each frame, from any thread. When the last frame's task has ended, all frames whose
    /// tasks got this far are in the digest.
    void Digest(std::size_t index, BlockPtr plain)
    {
        std::unique_lock lock(mutex_);
        waiting_.emplace(index, std::move(plain));
        if (digesting_)
            return;
        digesting_ = true;
        while (!waiting_.empty() && waiting_.begin()->first == digested_) {
            const BlockPtr frame = std::move(waiting_.begin()->second);
            waiting_.erase(waiting_.begin());
            lock.unlock();
            MD5Update(digest_, frame->view());
            lock.lock();
            ++digested_;
        }
        digesting_ = false;
    }

    /// Once every frame's task has ended.
    format8::Digest FinishDigest()
    {
        const std::lock_guard lock(mutex_);
        return MD5Final(digest_);
    }

    AddJob& job;
    const SourceFile source;

private:
    std::mutex mutex_;
    std::map<std::size_t, BlockPtr> waiting_; ///< Frames that came before those due.
    std::size_t digested_ = 0;
    bool digesting_ = false;
    md5_context digest_;
};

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
            SubmitBatch();
        if (size > kFrameSize) {
            SubmitLarge(job);
        } else {
            batch_.jobs.push_back(&job);
            batch_.bytes += size;
        }
    }

    void Finish()
    {
        dialogue_.SetTotal(total_bytes_, total_files_);
        SubmitBatch();
        work_.Drain();
        for (AddJob* job : outgrown_)
            SubmitLarge(*job);
        work_.Drain();
    }

private:
    void SubmitBatch()
    {
        if (batch_.jobs.empty())
            return;
        const auto batch = std::make_shared<Batch>(std::exchange(batch_, {}));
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
                Readers::Turn turn(readers_);
                do {
                    AddJob& job = *batch.jobs[end++];
                    if (job.has_content())
                        ReadSmall(job, folders, codec.plain);
                    codec.ends.push_back(codec.plain.size());
                } while (end < batch.jobs.size() && codec.plain.size() < kFrameSize);
                turn.Read(end - first);
            }
            for (std::size_t index = first, start = 0; index < end; start = codec.ends[index++ - first]) {
                AddJob& job = *batch.jobs[index];
                if (!job.has_content() || job.failure || job.node->content.size > kFrameSize)
                    continue;
                Node& node = *job.node;
                const ByteView plain = codec.plain.view().subspan(start, codec.ends[index - first] - start);
                codec.EncodeSmall(plain, policy_.LevelFor(node.name), node.content, *batch.output);
                codec.EncodeHeader(node.content, node.Path(), *batch.output);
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

    void SubmitLarge(AddJob& job)
    {
        std::shared_ptr<LargeFile> file;
        try {
            SourceFolders folders;
            file = std::make_shared<LargeFile>(job, folders, block_size_);
        } catch (const generic_error&) {
            job.failure = std::current_exception();
            work_.Submit(
                {}, [this, &job](auto) { dialogue_.ReportFailure(job.source.path, job.failure, failed_); });
            return;
        }
        const std::uint32_t level = policy_.LevelFor(job.node->name);
        const std::size_t count = job.node->content.frame_count();
        for (std::size_t index = 0; index < count && !job.failure; ++index) {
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
                        AbandonLarge(file->job, failure);
                    else
                        FinishFrame(file, plain, *frame, index + 1 == count);
                });
        }
    }

    /// What has been written of it stays behind as unused space.
    void AbandonLarge(AddJob& job, std::exception_ptr failure)
    {
        job.failure = failure;
        tag_lane_.Wait();
        dialogue_.ReportFailure(job.source.path, failure, failed_);
    }

    void FinishFrame(const std::shared_ptr<LargeFile>& file, const BlockPtr& plain, const Block& frame,
                     bool last)
    {
        Content& content = file->job.node->content;
        if (content.frames.empty()) {
            dialogue_.ShowText(file->job.source.path);
            content.offset = writer_.position();
            codec_.StartEncrypting(content, ciphertext_sink_);
        }
        content.frames.push_back(static_cast<std::uint32_t>(frame.size()));

        ciphertext_ = blocks_.Take();
        codec_.cipher().Write(frame.view());
        if (last)
            codec_.cipher().Done();
        content.stored_size += ciphertext_->size();
        tag_lane_.Post([this, block = ciphertext_] { codec_.tag().Update(block->view()); });
        writer_.Append(std::move(ciphertext_));

        if (last)
            FinishLarge(*file);
        const std::uint64_t holes = last ? content.size - content.plain_size() : 0;
        dialogue_.Advance(plain->size() + holes, last, content.frames.size(), content.frame_count());
    }

    void FinishLarge(LargeFile& file)
    {
        Node& node = *file.job.node;
        tag_lane_.Wait();
        node.content.digest = file.FinishDigest();
        node.content.tag = codec_.FinishTag();

        const BlockPtr header = blocks_.Take();
        codec_.EncodeHeader(node.content, node.Path(), *header);
        writer_.Append(header);
        file.job.changed = file.source.HasChanged();
        file.job.stored = true;
    }

    SegmentWriter& writer_;
    Dialogue& dialogue_;
    std::vector<xstring>& failed_;
    const std::size_t block_size_;
    const CompressionPolicy policy_;
    mutable Readers readers_;
    BlockPool blocks_;
    Batch batch_;
    std::uint64_t total_bytes_ = 0;
    std::size_t total_files_ = 0;
    std::vector<AddJob*> outgrown_; ///< Small when they were planned, but large when they were opened.

    // For the large file at hand, whose cipher and digests each have to run in order.
    Codec codec_;
    BlockPtr ciphertext_;
    FunctionSink ciphertext_sink_{[this](ByteView bytes) { ciphertext_->Write(bytes); }};

    // Last, so that their threads end before anything that they use.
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
