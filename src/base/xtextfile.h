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

private:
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
