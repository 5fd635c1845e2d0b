#pragma once

#include "components/callbacks.h"
#include "suite/verification_records.h"

// Checks a storage file for damage, without its key. It is no defence against tampering.
namespace velkarn {

/// Throws a `velkarn_error` that names the first damaged area. Progress runs from 0 to 1000 on the first bar,
/// and is not reported at all for less than 16 KiB of data.
void VerifyStorageAreas(const xfile& file, const VerificationDescriptors& segments,
                        const ProgressCallback& progress = {});
/// Reads the descriptors first.
void VerifyStorageFile(const xstring& path, const ProgressCallback& progress = {});

/// Whether the area has that digest. An empty one has any. `hashed` is told the size of each block.
bool HashFileArea(const xfile& file, std::uint64_t offset, std::uint64_t size, const md5_digest& expected,
                  const std::function<void(std::size_t)>& hashed = {});

} // namespace velkarn
