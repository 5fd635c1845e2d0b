#pragma once

#include "suite/verification_records.h"

// What the readers of the three formats share. Callers use verification_records.h.
namespace velkarn::verification {

using Descriptor = STORAGE_VERIFICATION_DESCRIPTOR;

inline constexpr std::size_t kDigestSize = sizeof(md5_digest);
inline constexpr std::size_t kHeadSizeOffset = 4;

[[noreturn]] void ThrowCorrupted();
/// Sizes come from the file, so bytes that are not all in it are damage, and are never allocated.
Bytes ReadRecord(const xfile& file, std::uint64_t offset, std::uint64_t size);
/// Where the record of the segment lies that follows `end`; nothing when none does. The file must end at
/// `end`, at the place of that record, or with a record there; any other end is damage.
std::optional<std::uint64_t> FindNextRecord(const xfile& file, std::uint64_t end);
/// Lays the areas out one after the other, from `DataOffset` on.
void PlaceAreas(Descriptor& segment, std::uint64_t agent_data_offset, std::uint32_t agent_data_size,
                std::uint64_t directory_size);

Descriptor ReadFormat6Trailer(const xfile& file, const Guid& handler);
Descriptor ReadFormat7Head(const xfile& file, const Guid& handler);
std::optional<Descriptor> ReadFormat7Record(const xfile& file, const Descriptor& previous);
Descriptor ReadFormat8Head(const xfile& file);
std::optional<Descriptor> ReadFormat8Record(const xfile& file, const Descriptor& previous);

} // namespace velkarn::verification
