#pragma once

#include "base/xstring.h"

#include <optional>
#include <unordered_map>

namespace dori {
class xtextfile;
}

/// The files of the catalogue. A line that starts with "." is an entry: the key, blanks, the text. A key on
/// its own starts a text of several lines, which a line of one "." ends. "\t" and "\n" are the only escapes.
namespace velkarn {

struct MessageEntry {
    xstring key; ///< In lower case, with its leading ".".
    xstring text;
};

/// Nothing at the end of the file.
std::optional<MessageEntry> ReadMessageEntry(xtextfile& file);

/// By the file's base name and the entry's key, in lower case.
using MessageMap = std::unordered_map<xstring, xstring>;

/// The entries of every file of one language in the folder. Of two with one key, the first counts.
MessageMap ReadMessageFiles(const xstring& folder, unsigned language);

} // namespace velkarn
