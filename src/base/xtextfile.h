#pragma once

#include "base/xfile.h"

#include <vector>

namespace dori {

enum class TextEncoding {
    Ansi,
    Utf8,
    Utf16,
    Utf8Unmarked, ///< UTF-8 without a byte-order mark.
    Utf16BigEndian,
};

/// Sixteen times what one system call takes (longer paths are reached folder by folder, but none that anybody
/// names comes near this), so a longer line is no path.
constexpr std::size_t kPathLineLimit = 16 * 4096;

/// A line of a file that names paths, read in bounded memory.
struct PathLine {
    enum class Fault {
        None,
        Zero,    ///< A zero unit, which no path can hold; the line ends there.
        TooLong, ///< The line goes on past the limit; the rest is not read.
    };

    xstring text;
    /// The line's bytes as they stand in the file, read as a name. Differs from `text` only in a file
    /// that is decoded as ANSI, where it may spell the name that the disk holds.
    xstring own_bytes;
    Fault fault = Fault::None;
};

/// A text file read line by line, in the encoding that it turns out to have. In UTF-8, bytes that are no
/// UTF-8 survive, as they do in paths. Text files are written whole, by SaveTextFile or EncodeTextFile.
class xtextfile : public xfile {
public:
    void open(const xstring& path);
    void close();

    TextEncoding encoding() const { return encoding_; }
    bool eof() const;
    /// Without its end, which is CR LF, LF or CR. Empty at the end of the file.
    xstring read_line();
    /// For lists and scripts: a file that holds no text, such as one of zero bytes, stops it at once rather
    /// than being read whole. `limit` counts units (bytes, or pairs in UTF-16). After a fault the file is
    /// left in the middle of the line.
    PathLine read_path_line(std::size_t limit);

private:
    /// The next line's undecoded units, up to `limit` of them and, with `stop_at_zero`, up to a zero unit.
    SecretBytes read_units(std::size_t limit, bool stop_at_zero, PathLine::Fault& fault);
    std::size_t unit_size() const;
    /// False at the end of the file.
    bool fill();
    char16_t unit_at(std::size_t offset) const;

    TextEncoding encoding_ = TextEncoding::Ansi;
    SecretBytes buffer_;
    std::size_t next_ = 0;     ///< In the buffer.
    std::uint64_t unread_ = 0; ///< In the file, by its size when it was opened.
};

std::vector<xstring> LoadTextLines(const xstring& path);
/// The bytes of a whole text file: the mark, then the text with CR LF line ends.
SecretBytes EncodeTextFile(const xstring& text, TextEncoding encoding);
/// Creates or replaces a text file through a ReplacementFile.
void SaveTextFile(const xstring& path, const xstring& text, TextEncoding encoding = TextEncoding::Utf8,
                  unsigned mode = kOrdinaryFileMode);

} // namespace dori
