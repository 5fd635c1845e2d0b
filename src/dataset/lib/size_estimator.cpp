#include "dataset/lib/size_estimator.h"

#include "base/error.h"
#include "base/path.h"
#include "components/class_ids.h"
#include "suite/component_helpers.h"
#include "suite/dont_compress.h"
#include "suite/options.h"

#include <algorithm>
#include <array>

namespace velkarn::dslib {
namespace {

constexpr unsigned kWhole = 100;
constexpr unsigned kUsualLevel = 6;
constexpr unsigned kTopLevel = 9;

/// What remains of a file, in percent, at the levels 1 to 9.
using Percentages = std::array<std::uint8_t, kTopLevel>;

constexpr Percentages Always(std::uint8_t percentage)
{
    Percentages all{};
    all.fill(percentage);
    return all;
}

struct ratio_entry {
    const char16_t* extensions;
    Percentages zstandard;
    Percentages bzip2;
};

constexpr ratio_entry kRatios[] = {
    {u"bmp", {50, 50, 50, 50, 40, 40, 40, 40, 40}, Always(40)},
    {u"exe", Always(40), Always(40)},
    {u"doc", Always(20), Always(10)},
    {u"htm html mht mhtml php xml",
     {30, 30, 30, 30, 20, 20, 20, 20, 20},
     {20, 20, 10, 10, 10, 10, 10, 10, 10}},
    {u"pdf", Always(70), Always(70)},
    {u"ppt", Always(80), Always(80)},
    {u"txt", {40, 30, 30, 30, 30, 30, 30, 30, 30}, {30, 30, 30, 30, 30, 20, 20, 20, 20}},
    {u"xls", Always(30), Always(20)},
};
constexpr Percentages kOtherFiles{75, 70, 70, 70, 70, 70, 70, 70, 70};

unsigned CompressionLevel()
{
    try {
        return std::min(static_cast<unsigned>(GetIntegerOption(IntegerOption::CompressionLevel)), kTopLevel);
    } catch (const generic_error&) {
        return kUsualLevel;
    }
}

} // namespace

SizeEstimator::SizeEstimator() : default_percentage_(kWhole)
{
    const Guid compressor = CreateDefaultCompressor()->GetClassId();
    const unsigned level = CompressionLevel();
    if (level == 0 || (compressor != class_id::kZstandard && compressor != class_id::kBzip2))
        return;

    default_percentage_ = kOtherFiles[level - 1];
    for (const ratio_entry& row : kRatios)
        for (const xstring& extension : xstring(row.extensions).split(u" "))
            percentages_.emplace(extension,
                                 (compressor == class_id::kBzip2 ? row.bzip2 : row.zstandard)[level - 1]);
    for (const xstring& extension : ListDontCompressExtensions())
        percentages_.emplace(extension, kWhole);
}

std::uint64_t SizeEstimator::EstimateCompressedSize(const xstring& path, std::uint64_t size) const
{
    const auto found = percentages_.find(GetFileExt(path));
    const unsigned percentage = found == percentages_.end() ? default_percentage_ : found->second;
    return size / kWhole * percentage + size % kWhole * percentage / kWhole;
}

} // namespace velkarn::dslib
