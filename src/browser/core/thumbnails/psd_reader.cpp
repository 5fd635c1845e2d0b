#include "browser/core/thumbnails/psd_reader.h"
#include "browser/core/thumbnails/wiped_image.h"

#include "base/byte_io.h"
#include "base/error.h"

#include <algorithm>
#include <cmath>

namespace velkarn::browser {
namespace {

enum class Mode { Grey = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Multichannel = 7, Duotone = 8, Lab = 9 };
enum class Compression { Raw = 0, RunLength = 1 };

constexpr std::uint16_t kIndexedColourCountResource = 1046;
constexpr std::size_t kPaletteEntries = 256;
constexpr std::size_t kMostColourChannels = 4;
/// Two bytes of a run stand for at most 128.
constexpr std::size_t kBestRunLengthRatio = 64;

struct Psd {
    std::size_t channels = 0;
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::size_t sample_size = 0;
    Mode mode{};
    ByteView palette;
    bool has_colour_count = false;
    SecretBytes decoded;
    ByteView planes; ///< Channel after channel; those beyond the colours may be missing.

    std::size_t plane_size() const { return rows * columns * sample_size; }
    std::uint8_t HighByte(std::size_t channel, std::size_t pixel) const
    {
        return planes[channel * plane_size() + pixel * sample_size];
    }
    /// From 0 to just below 1.
    double Level(std::size_t channel, std::size_t pixel) const
    {
        const std::size_t at = channel * plane_size() + pixel * sample_size;
        return (planes[at] + (sample_size == 2 ? planes[at + 1] / 256.0 : 0)) / 256;
    }
};

void ReadHeader(ByteReader& in, Psd& psd)
{
    if (AsChars(in.bytes(4)) != "8BPS" || (in.u16_be() & 0xFF) != 1 || !IsAllZero(in.bytes(6)))
        in.fail();
    psd.channels = in.u16_be();
    psd.rows = in.u32_be();
    psd.columns = in.u32_be();
    const unsigned depth = in.u16_be();
    psd.sample_size = depth / 8;
    psd.mode = static_cast<Mode>(in.u16_be());
    const std::uint64_t pixels = std::uint64_t{psd.rows} * psd.columns;
    if ((depth != 8 && depth != 16) || pixels == 0 || pixels > kMostPixels)
        in.fail();
}

void ReadResources(ByteReader in, Psd& psd)
{
    while (!in.at_end()) {
        if (AsChars(in.bytes(4)) != "8BIM")
            continue;
        const std::uint16_t id = in.u16_be();
        in.skip(in.u8() | 1);
        const std::uint64_t size = in.u32_be();
        ByteReader value = in.section(size + size % 2);
        if (id == kIndexedColourCountResource && size > 0)
            psd.has_colour_count = static_cast<std::int16_t>(value.u16_be()) > 0;
    }
}

bool HasUsableChannels(const Psd& psd, Compression compression)
{
    const bool raw = compression == Compression::Raw;
    switch (psd.mode) {
    case Mode::Grey:
    case Mode::Duotone:
    case Mode::Indexed: return psd.channels >= 1;
    case Mode::Rgb:
    case Mode::Lab: return raw ? psd.channels == 3 : psd.channels >= 3;
    case Mode::Cmyk: return psd.channels >= 4;
    default: return !raw && psd.channels >= 1;
    }
}

void DecodeRuns(ByteReader& in, MutableBytes plane)
{
    while (!plane.empty()) {
        const int code = static_cast<std::int8_t>(in.u8());
        if (code == -128)
            continue;
        const std::size_t length = std::abs(code) + 1;
        const std::size_t fitting = std::min(length, plane.size());
        if (code >= 0)
            std::copy_n(in.bytes(length).begin(), fitting, plane.begin());
        else
            std::fill_n(plane.begin(), fitting, in.u8());
        plane = plane.subspan(fitting);
    }
}

void ReadImageData(ByteReader& in, Psd& psd)
{
    const auto compression = static_cast<Compression>(in.u16_be());
    if (compression > Compression::RunLength || !HasUsableChannels(psd, compression))
        in.fail();
    if (compression == Compression::Raw) {
        psd.planes = in.bytes(psd.channels * psd.plane_size());
        return;
    }
    in.skip(psd.rows * psd.channels * sizeof(std::uint16_t));
    if (psd.channels * psd.plane_size() > in.remaining() * kBestRunLengthRatio)
        in.fail();
    psd.decoded.resize(std::min(psd.channels, kMostColourChannels) * psd.plane_size());
    for (std::size_t start = 0; start < psd.decoded.size(); start += psd.plane_size())
        DecodeRuns(in, MutableBytes(psd.decoded).subspan(start, psd.plane_size()));
    psd.planes = psd.decoded;
}

/// Each level is the share of light that the ink lets through.
QRgb CmykToRgb(double cyan, double magenta, double yellow, double black)
{
    const auto light = [&](double level) { return static_cast<int>(level * black * 255 + 0.5); };
    return qRgb(light(cyan), light(magenta), light(yellow));
}

QRgb XyzToRgb(double x, double y, double z)
{
    const auto encode = [](double linear) {
        const double value = linear > 0.0031308 ? 1.055 * std::pow(linear, 1 / 2.4) - 0.055 : 12.92 * linear;
        return std::clamp(static_cast<int>(value * 256), 0, 255);
    };
    return qRgb(encode(3.2406 * x - 1.5372 * y - 0.4986 * z), encode(-0.9689 * x + 1.8758 * y + 0.0415 * z),
                encode(0.0557 * x - 0.2040 * y + 1.0570 * z));
}

/// The reference white is D65.
QRgb LabToRgb(double lightness, double a, double b)
{
    const auto linear = [](double f) { return f * f * f > 0.008856 ? f * f * f : (f - 16.0 / 116) / 7.787; };
    const double fy = (lightness + 16) / 116;
    return XyzToRgb(0.95047 * linear(fy + a / 500), linear(fy), 1.08883 * linear(fy - b / 200));
}

QRgb ColourOf(const Psd& psd, std::size_t pixel)
{
    const auto high = [&](std::size_t channel) { return psd.HighByte(channel, pixel); };
    const auto level = [&](std::size_t channel) { return psd.Level(channel, pixel); };
    switch (psd.mode) {
    case Mode::Grey:
    case Mode::Duotone: return qRgb(high(0), high(0), high(0));
    case Mode::Rgb: return qRgb(high(0), high(1), high(2));
    case Mode::Lab: return LabToRgb(level(0) * 100, level(1) * 256 - 128, level(2) * 256 - 128);
    case Mode::Indexed:
        if (psd.palette.size() != 3 * kPaletteEntries || !psd.has_colour_count)
            break;
        return qRgb(psd.palette[high(0)], psd.palette[kPaletteEntries + high(0)],
                    psd.palette[2 * kPaletteEntries + high(0)]);
    case Mode::Cmyk:
    case Mode::Multichannel:
        if (psd.channels < 3)
            break;
        return CmykToRgb(level(0), level(1), level(2), psd.channels > 3 ? level(3) : 1);
    }
    return qRgb(255, 255, 255);
}

QImage DrawPixels(const Psd& psd)
{
    QImage image =
        WipedImage({static_cast<int>(psd.columns), static_cast<int>(psd.rows)}, QImage::Format_RGB32);
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (std::size_t column = 0; column < psd.columns; ++column)
            line[column] = ColourOf(psd, row * psd.columns + column);
    }
    return image;
}

} // namespace

QImage ReadPsd(ByteView data)
{
    try {
        ByteReader in(data);
        Psd psd;
        ReadHeader(in, psd);
        psd.palette = in.bytes(in.u32_be());
        ReadResources(in.section(in.u32_be()), psd);
        in.skip(in.u32_be()); // The layers and masks.
        ReadImageData(in, psd);
        return DrawPixels(psd);
    } catch (const generic_error&) {
        return {};
    }
}

} // namespace velkarn::browser
