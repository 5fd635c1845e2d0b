#include "engines/storage/content.h"

#include "base/error.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace velkarn::storage {

using platform::Extent;

CipherBlock::CipherBlock(ByteView bytes)
{
    resize(bytes.size());
    if (!bytes.empty())
        std::memcpy(bytes_.data(), bytes.data(), bytes.size());
}

void CipherBlock::resize(std::size_t size)
{
    if (size > kMaxSize)
        throw app_error(u"CipherBlock : A cipher block of %u bytes is more than the ciphers of files have.",
                        static_cast<unsigned>(size));
    size_ = static_cast<std::uint8_t>(size);
}

void CipherBlock::assign(std::size_t size, std::uint8_t value)
{
    resize(size);
    std::fill_n(bytes_.begin(), size, value);
}

FrameSizes::FrameSizes(std::initializer_list<std::uint32_t> sizes)
{
    for (const std::uint32_t size : sizes)
        push_back(size);
}

FrameSizes::FrameSizes(FrameSizes&& other) noexcept
    : first_(other.first_), size_(std::exchange(other.size_, 0)), more_(std::move(other.more_))
{}

FrameSizes& FrameSizes::operator=(FrameSizes&& other) noexcept
{
    first_ = other.first_;
    size_ = std::exchange(other.size_, 0);
    more_ = std::move(other.more_);
    return *this;
}

std::uint32_t FrameSizes::at(std::size_t index) const
{
    if (index >= size_)
        throw std::out_of_range("FrameSizes::at");
    return (*this)[index];
}

void FrameSizes::push_back(std::uint32_t frame)
{
    if (size_ == 0)
        first_ = frame;
    else if (size_ == 1)
        more_ = {first_, frame};
    else
        more_.push_back(frame);
    ++size_;
}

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
