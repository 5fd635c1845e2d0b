#pragma once

#include "engines/storage/dialogue.h"
#include "engines/storage/extraction.h"
#include "engines/storage/ordered_work.h"
#include "engines/storage/replacements.h"

namespace velkarn::storage {

/// Decrypts files whose names have been settled, on all cores, and enters the outcomes in the report in
/// order.
class ExtractPipeline {
public:
    ExtractPipeline(const StorageFile& file, Dialogue& dialogue, ExtractReport& report);
    /// Removes the files that still wait to replace others.
    ~ExtractPipeline() { work_.Stop(); }
    ExtractPipeline(const ExtractPipeline&) = delete;
    ExtractPipeline& operator=(const ExtractPipeline&) = delete;

    void Submit(const FolderPtr& folder, const Output& output);
    /// Returns when all that was submitted is on disk or has failed.
    void Drain();
    /// Throws when the failure ends the run: a write error, or one that the caller does not pass over.
    void ReportFailure(const xstring& path, std::exception_ptr failure);

private:
    struct SmallFile {
        FolderPtr folder;
        const Output* output;
        std::exception_ptr failure;
        ParkedFile parked;
    };
    struct LargeFile;

    void SubmitBatch();
    void WriteBatch(std::vector<SmallFile>& batch, Codec& codec);
    std::uint64_t ReadTogether(const std::vector<SmallFile>& batch, Block& stored) const;
    void FinishBatch(std::vector<SmallFile>& batch);
    void SubmitLarge(const FolderPtr& folder, const Output& output);
    void SubmitFrame(const std::shared_ptr<LargeFile>& large, std::size_t index, const BlockPtr& frame);
    void FinishLarge(LargeFile& large);
    void Enter(Outcome outcome);
    /// Enters the outcomes of the batches of replacements that are in place: of all of them, with `all`.
    void EnterReplaced(bool all);
    void Report(const Outcome& outcome);

    const StorageFile& file_;
    Dialogue& dialogue_;
    ExtractReport& report_;
    std::vector<SmallFile> batch_;
    std::uint64_t batch_bytes_ = 0;
    std::size_t batch_folders_ = 0;
    const std::size_t most_held_folders_;
    Replacements replacements_; ///< From the first file that waits to replace another on, in order.
    BlockPool blocks_;
    Codec codec_;
    OrderedWork work_; ///< Last, so that its threads end before anything that they use.
};

} // namespace velkarn::storage
