#pragma once

#include "engines/storage/destination.h"
#include "engines/storage/dialogue.h"
#include "engines/storage/extraction.h"
#include "engines/storage/ordered_work.h"

namespace velkarn::storage {

using FolderPtr = std::shared_ptr<const OutputFolder>;

/// Decrypts files whose names have been settled, on all cores, and enters the outcomes in the report in
/// order.
class ExtractPipeline {
public:
    ExtractPipeline(const StorageFile& file, Dialogue& dialogue, ExtractReport& report);
    /// Removes the files that still wait to replace others.
    ~ExtractPipeline();
    ExtractPipeline(const ExtractPipeline&) = delete;
    ExtractPipeline& operator=(const ExtractPipeline&) = delete;

    void Submit(const FolderPtr& folder, const Output& output);
    /// Returns when all that was submitted is on disk or has failed.
    void Drain();
    /// Throws when the failure ends the run: a write error, or one that the caller does not pass over.
    void ReportFailure(const xstring& path, std::exception_ptr failure);

private:
    /// A file that waits under a name of ours to replace another. It is removed with this unless it has been
    /// taken to be put in place, so that no run that ends early leaves it behind.
    class ParkedFile {
    public:
        ParkedFile() = default;
        ParkedFile(FolderPtr folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}
        ParkedFile(ParkedFile&& other) noexcept
            : folder_(std::move(other.folder_)), name_(std::exchange(other.name_, {}))
        {}
        ParkedFile& operator=(ParkedFile&& other) noexcept
        {
            if (this != &other) {
                Remove();
                folder_ = std::move(other.folder_);
                name_ = std::exchange(other.name_, {});
            }
            return *this;
        }
        ~ParkedFile() { Remove(); }

        bool empty() const { return name_.empty(); }
        std::string Take() { return std::exchange(name_, {}); }

    private:
        void Remove() noexcept
        {
            if (!name_.empty())
                folder_->RemoveTemporary(std::exchange(name_, {}));
        }

        FolderPtr folder_;
        std::string name_;
    };

    struct SmallFile {
        FolderPtr folder;
        const Output* output;
        std::exception_ptr failure;
        ParkedFile parked;
    };
    struct LargeFile;
    /// What the report is to say of a file, once the files that replace others have their names.
    struct Outcome {
        FolderPtr folder;
        const Output* output;
        std::exception_ptr failure;
        ParkedFile parked;
    };

    void SubmitBatch();
    void WriteBatch(std::vector<SmallFile>& batch, Codec& codec);
    std::uint64_t ReadTogether(const std::vector<SmallFile>& batch, Block& stored) const;
    void FinishBatch(std::vector<SmallFile>& batch);
    void SubmitLarge(const FolderPtr& folder, const Output& output);
    void SubmitFrame(const std::shared_ptr<LargeFile>& large, std::size_t index, const BlockPtr& frame);
    void FinishLarge(LargeFile& large);
    void Enter(Outcome outcome);
    /// Syncs the file systems of the files that wait to replace others, and then gives them their names.
    void PutInPlace();

    const StorageFile& file_;
    Dialogue& dialogue_;
    ExtractReport& report_;
    std::vector<SmallFile> batch_;
    std::uint64_t batch_bytes_ = 0;
    std::size_t batch_folders_ = 0;
    std::vector<Outcome> held_; ///< From the first file that waits to replace another on, in order.
    std::size_t parked_ = 0;
    BlockPool blocks_;
    Codec codec_;
    OrderedWork work_; ///< Last, so that its threads end before anything that they use.
};

} // namespace velkarn::storage
