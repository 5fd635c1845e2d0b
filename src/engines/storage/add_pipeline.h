#pragma once

#include "engines/storage/add_plan.h"

namespace velkarn::storage {

/// Reads, compresses, encrypts and queues for writing the files of the jobs, and marks each job as stored
/// when its turn is over. Small files go whole, many to a task; a large one goes frame by frame.
void StoreContents(StorageFile& file, std::deque<AddJob>& jobs, Dialogue& dialogue,
                   std::vector<xstring>& failed);

} // namespace velkarn::storage
