#pragma once

#include "base/format.h"
#include "base/xstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Every visible text, by key: "ERR.NOT_CONTAINER" is the entry .NOT_CONTAINER of Localization/ERR.409.
/// Keys are case-blind. All functions may be called from any thread.
namespace velkarn {

using LanguageId = std::uint16_t;
inline constexpr LanguageId kDefaultLanguage = 0x409;

/// Chooses the language and loads its files; texts that it lacks stay English. Throws when there are no
/// English texts or a file cannot be read.
void SetMessageLanguage(LanguageId language);

struct Message {
    xstring text;
    bool found = false; ///< Otherwise the text says what went wrong, and is not a format.
};

Message FindMessage(const xstring& key);

/// The text as it stands in its file. Never throws: a missing key gives "Unknown message: " and the key.
xstring LookupMessage(const xstring& key);

/// The text, used as a format for the arguments.
template <class... Arguments>
xstring GetMessageText(const xstring& key, const Arguments&... arguments)
{
    const Message message = FindMessage(key);
    return message.found ? Format(message.text, arguments...) : message.text;
}

/// One line after the other, but only the first `most_shown`, then a line that says how many more there are.
xstring AbridgeLines(const std::vector<xstring>& lines, std::size_t most_shown = 10);

} // namespace velkarn
