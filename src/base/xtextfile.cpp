#include "base/xtextfile.h"

#include "base/file_system.h"

#include <algorithm>
#include <limits>

namespace dori {
namespace {

constexpr std::size_t kBufferSize = 16384;

std::string_view MarkOf(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return "\xEF\xBB\xBF";
    case TextEncoding::Utf16: return "\xFF\xFE";
    case TextEncoding::Utf16BigEndian: return "\xFE\xFF";
    default: return {};
    }
}

void SwapBytePairs(SecretBytes& bytes)
{
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        std::swap(bytes[at], bytes[at + 1]);
}

/// Drops a last UTF-8 character that may go on beyond the sample.
ByteView WithoutCutCharacter(ByteView sample)
{
    constexpr std::size_t kLongestCut = 3;
    for (std::size_t kept = 1; kept <= std::min(kLongestCut, sample.size()); ++kept) {
        const std::uint8_t lead = sample[sample.size() - kept];
        const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (needed > kept)
            return sample.first(sample.size() - kept);
        if (needed > 0 || lead < 0x80)
            break;
    }
    return sample;
}

TextEncoding DetectEncoding(ByteView sample, bool whole_file)
{
    if (sample.empty())
        return TextEncoding::Ansi;
    for (const auto marked : {TextEncoding::Utf8, TextEncoding::Utf16, TextEncoding::Utf16BigEndian})
        if (AsChars(sample).starts_with(MarkOf(marked)))
            return marked;

    if (xstring::is_utf16(sample)) {
        std::size_t zeros[2] = {};
        for (std::size_t at = 0; at < sample.size(); ++at)
            zeros[at % 2] += sample[at] == 0;
        return zeros[0] > zeros[1] ? TextEncoding::Utf16BigEndian : TextEncoding::Utf16;
    }
    return xstring::is_utf8(whole_file ? sample : WithoutCutCharacter(sample)) ? TextEncoding::Utf8
                                                                               : TextEncoding::Ansi;
}

xstring Decode(SecretBytes bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi: return xstring::from_ansi(AsChars(bytes));
    case TextEncoding::Utf16BigEndian: SwapBytePairs(bytes); [[fallthrough]];
    case TextEncoding::Utf16: return xstring::from_utf16le(bytes);
    default: return xstring::from_native(AsChars(bytes));
    }
}

SecretBytes Encode(const xstring& text, TextEncoding encoding)
{
    xstring lines;
    lines.reserve(text.length());
    char16_t previous = 0;
    for (const char16_t unit : text) {
        if (unit == u'\n' && previous != u'\r')
            lines += u'\r';
        lines += unit;
        previous = unit;
    }

    if (encoding != TextEncoding::Utf16 && encoding != TextEncoding::Utf16BigEndian)
        return ToSecretBytes(AsBytes(encoding == TextEncoding::Ansi ? lines.ansi() : lines.native()));
    SecretBytes bytes = lines.utf16le();
    if (encoding == TextEncoding::Utf16BigEndian)
        SwapBytePairs(bytes);
    return bytes;
}

} // namespace

void xtextfile::open(const xstring& path)
{
    xfile::open(path, Access::Read, Disposition::OpenExisting, Share::ReadWrite);
    encoding_ = TextEncoding::Ansi;
    buffer_.clear();
    next_ = 0;
    unread_ = size();
    fill();

    encoding_ = DetectEncoding(buffer_, unread_ == 0);
    if (AsChars(buffer_).starts_with(MarkOf(encoding_)))
        next_ = MarkOf(encoding_).size();
}

void xtextfile::close()
{
    buffer_ = SecretBytes();
    next_ = 0;
    unread_ = 0;
    xfile::close();
}

bool xtextfile::eof() const
{
    // The odd last byte of a UTF-16 file is no character.
    return buffer_.size() - next_ + unread_ < unit_size();
}

xstring xtextfile::read_line()
{
    PathLine::Fault fault = PathLine::Fault::None;
    return Decode(read_units(std::numeric_limits<std::size_t>::max(), false, fault), encoding_);
}

PathLine xtextfile::read_path_line(std::size_t limit)
{
    PathLine line;
    SecretBytes units = read_units(limit, true, line.fault);
    const bool narrow = encoding_ == TextEncoding::Ansi;
    if (narrow)
        line.own_bytes = xstring::from_native(AsChars(units));
    line.text = Decode(std::move(units), encoding_);
    if (!narrow)
        line.own_bytes = line.text;
    return line;
}

SecretBytes xtextfile::read_units(std::size_t limit, bool stop_at_zero, PathLine::Fault& fault)
{
    // The line is decoded whole, so a character may straddle two buffers.
    SecretBytes line;
    const std::size_t step = unit_size();
    while (fill()) {
        const std::size_t start = next_;
        while (next_ + step <= buffer_.size()) {
            const char16_t unit = unit_at(next_);
            if (unit == u'\r' || unit == u'\n')
                break;
            if (stop_at_zero && unit == 0)
                fault = PathLine::Fault::Zero;
            else if ((line.size() + next_ - start) / step >= limit)
                fault = PathLine::Fault::TooLong;
            if (fault != PathLine::Fault::None) {
                line.insert(line.end(), buffer_.data() + start, buffer_.data() + next_);
                return line;
            }
            next_ += step;
        }
        line.insert(line.end(), buffer_.data() + start, buffer_.data() + next_);
        if (next_ + step > buffer_.size())
            continue;

        const bool carriage_return = unit_at(next_) == u'\r';
        next_ += step;
        if (carriage_return && fill() && unit_at(next_) == u'\n')
            next_ += step;
        break;
    }
    return line;
}

std::size_t xtextfile::unit_size() const
{
    return encoding_ == TextEncoding::Utf16 || encoding_ == TextEncoding::Utf16BigEndian ? 2 : 1;
}

bool xtextfile::fill()
{
    if (eof())
        return false;
    if (next_ == buffer_.size()) {
        SecretBytes bytes(std::min<std::uint64_t>(unread_, kBufferSize));
        read(bytes.data(), bytes.size());
        unread_ -= bytes.size();
        buffer_ = std::move(bytes);
        next_ = 0;
    }
    return true;
}

char16_t xtextfile::unit_at(std::size_t offset) const
{
    if (encoding_ == TextEncoding::Utf16)
        return static_cast<char16_t>(buffer_[offset] | buffer_[offset + 1] << 8);
    if (encoding_ == TextEncoding::Utf16BigEndian)
        return static_cast<char16_t>(buffer_[offset] << 8 | buffer_[offset + 1]);
    return buffer_[offset];
}

std::vector<xstring> LoadTextLines(const xstring& path)
{
    xtextfile file;
    file.open(path);
    std::vector<xstring> lines;
    while (!file.eof())
        lines.push_back(file.read_line());
    return lines;
}

SecretBytes EncodeTextFile(const xstring& text, TextEncoding encoding)
{
    SecretBytes bytes = Encode(text, encoding);
    const ByteView mark = AsBytes(MarkOf(encoding));
    bytes.insert(bytes.begin(), mark.begin(), mark.end());
    return bytes;
}

void SaveTextFile(const xstring& path, const xstring& text, TextEncoding encoding, unsigned mode)
{
    FileSave(path, EncodeTextFile(text, encoding), mode);
}

} // namespace dori
