#include "suite/message_files.h"

#include "base/format.h"
#include "base/path.h"
#include "base/wildcards.h"
#include "base/xtextfile.h"

namespace velkarn {
namespace {

constexpr const char16_t* kBlanks = u" \t";

xstring ReadBlock(xtextfile& file)
{
    std::vector<xstring> lines;
    while (!file.eof()) {
        xstring line = file.read_line();
        if (line == u".")
            break;
        lines.push_back(std::move(line));
    }
    return Join(lines, u"\n");
}

} // namespace

std::optional<MessageEntry> ReadMessageEntry(xtextfile& file)
{
    while (!file.eof()) {
        const xstring line = file.read_line();
        if (!line.starts_with(u'.'))
            continue;
        const int key_end = line.find_first_of(kBlanks);
        const int text_start = key_end == xstring::npos ? key_end : line.find_first_not_of(kBlanks, key_end);
        MessageEntry entry{line.left(key_end),
                           text_start == xstring::npos ? ReadBlock(file) : line.substring(text_start)};
        entry.key.trim_right().make_lower();
        entry.text.replace(u"\\t", u"\t").replace(u"\\n", u"\n");
        return entry;
    }
    return std::nullopt;
}

MessageMap ReadMessageFiles(const xstring& folder, unsigned language)
{
    MessageMap messages;
    const xstring pattern = JoinPath(folder, Format(u"*.%X", language));
    for (const xstring& path : ResolveWildcards(pattern, ListKind::Files, LetterCase::Ignore)) {
        const xstring prefix = GetFileBaseName(path).make_lower();
        xtextfile file;
        file.open(path);
        while (auto entry = ReadMessageEntry(file))
            messages.emplace(prefix + entry->key, std::move(entry->text));
    }
    return messages;
}

} // namespace velkarn
