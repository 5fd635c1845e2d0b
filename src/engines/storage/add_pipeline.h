#pragma once

#include "engines/storage/add_plan.h"

namespace velkarn::storage {

/// Reads, compresses, encrypts and queues for writing the files of the jobs that it is given, and marks each
/// job as stored when its turn is over. Small files go whole, many to a task; a large one goes frame by
/// frame. What reaches the caller runs inside Store and Finish, and what it throws comes out of them.
class ContentStore {
public:
    ContentStore(StorageFile& file, Dialogue& dialogue, std::vector<xstring>& failed);
    /// Waits for the work that is running, and leaves the jobs that it has not finished unstored.
    ~ContentStore();

    /// Only storing writes the job and its node from here on; it may start at once.
    void Store(AddJob& job);
    /// After the last job: the total of the progress is known only now.
    void Finish();

private:
    class Pipeline;
    std::unique_ptr<Pipeline> pipeline_;
};

} // namespace velkarn::storage
