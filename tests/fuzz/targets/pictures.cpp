#include "fuzz/targets/target.h"

#ifdef VELKARN_GUI
#include "base/byte_io.h"
#include "browser/core/thumbnails/psd_reader.h"

namespace fuzz {
namespace {

bool Run(ByteView input)
{
    constexpr std::size_t kBestRunLengthRatio = 64;
    const QImage image = browser::ReadPsd(input);
    Expect(std::size_t(image.width()) * image.height() <= input.size() * kBestRunLengthRatio,
           "a picture has no more pixels than its file can hold");
    return !image.isNull();
}

/// Two pixels of each colour mode, raw and in runs.
Seeds MakeSeeds()
{
    constexpr int kIndexed = 2;
    constexpr std::uint16_t kColourCountResource = 1046;
    Seeds seeds;
    for (const auto& [mode, channels] : {std::pair{1, 1}, {kIndexed, 1}, {3, 3}, {4, 4}, {9, 3}}) {
        for (const bool runs : {false, true}) {
            const std::size_t palette_size = mode == kIndexed ? 768 : 0;
            ByteWriter out;
            out.bytes(AsBytes("8BPS")).u16_be(1).zeros(6).u16_be(channels).u32_be(1).u32_be(2);
            out.u16_be(8).u16_be(mode).u32_be(palette_size).zeros(palette_size);
            out.u32_be(14).bytes(AsBytes("8BIM")).u16_be(kColourCountResource).zeros(2).u32_be(2).u16_be(256);
            out.u32_be(0).u16_be(runs).zeros(runs ? 2 * channels : 0);
            for (int channel = 0; channel < channels; ++channel)
                out.u8(0xFF).u8(0x40);
            seeds.push_back(ToSeed(out.view()));
        }
    }
    return seeds;
}

} // namespace

Targets PictureTargets()
{
    return {{"psd", Run, MakeSeeds}};
}

} // namespace fuzz
#else
fuzz::Targets fuzz::PictureTargets()
{
    return {};
}
#endif
