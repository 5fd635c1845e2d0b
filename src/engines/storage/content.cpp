#include "engines/storage/content.h"

namespace velkarn::storage {

using platform::Extent;

std::uint64_t Content::StoredRunsSize() const
{
    std::uint64_t total = 0;
    for (const Extent& run : runs)
        total += run.size;
    return total;
}

std::vector<Extent> Content::PlacesOfFrame(std::size_t index) const
{
    std::uint64_t skip = index * kFrameSize;
    std::uint64_t wanted = PlainFrameSize(index);
    if (!sparse())
        return {{skip, wanted}};

    std::vector<Extent> places;
    for (auto run = runs.begin(); wanted > 0; ++run) {
        const std::uint64_t skipped = std::min(skip, run->size);
        const std::uint64_t taken = std::min(wanted, run->size - skipped);
        if (taken > 0)
            places.push_back({run->offset + skipped, taken});
        skip -= skipped;
        wanted -= taken;
    }
    return places;
}

std::vector<Extent> RunsBetween(std::vector<Extent> holes, std::uint64_t size, std::size_t limit)
{
    if (holes.size() >= limit) {
        std::ranges::stable_sort(holes, std::greater(), &Extent::size);
        holes.resize(limit - 1);
        std::ranges::sort(holes, {}, &Extent::offset);
    }
    if (holes.empty())
        return {};

    std::vector<Extent> runs;
    std::uint64_t position = 0;
    holes.push_back({size, 0});
    for (const Extent& hole : holes) {
        if (hole.offset > position)
            runs.push_back({position, hole.offset - position});
        position = hole.offset + hole.size;
    }
    // A sparse file has at least one run, also when it is all hole.
    if (runs.empty())
        runs.push_back({0, 1});
    return runs;
}

} // namespace velkarn::storage
