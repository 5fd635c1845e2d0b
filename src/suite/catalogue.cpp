#include "suite/catalogue.h"

#include "base/error.h"
#include "suite/folders.h"
#include "suite/message_files.h"

#include <mutex>
#include <utility>

namespace velkarn {
namespace {

struct Catalogue {
    std::mutex mutex;
    LanguageId language = kDefaultLanguage;
    MessageMap english;
    std::optional<MessageMap> translated;

    void load()
    {
        if (english.empty())
            english = ReadMessageFiles(GetLocalizationDir(), kDefaultLanguage);
        if (english.empty())
            throw app_error(u"Failed to load default messages (.409 files).");
        if (!translated)
            translated = language == kDefaultLanguage ? MessageMap()
                                                      : ReadMessageFiles(GetLocalizationDir(), language);
    }
};

Catalogue& TheCatalogue()
{
    // Never destroyed: a worker may still look up a text while the program exits.
    static auto* catalogue = new Catalogue;
    return *catalogue;
}

} // namespace

void SetMessageLanguage(LanguageId language)
{
    Catalogue& catalogue = TheCatalogue();
    const std::lock_guard lock(catalogue.mutex);
    if (std::exchange(catalogue.language, language) != language)
        catalogue.translated.reset();
    catalogue.load();
}

Message FindMessage(const xstring& key)
{
    Catalogue& catalogue = TheCatalogue();
    const std::lock_guard lock(catalogue.mutex);
    try {
        catalogue.load();
    } catch (const generic_error& error) {
        return {u"Failed to get error message " + key + u'\n' + error.message()};
    }
    const xstring lower = xstring(key).make_lower();
    for (const MessageMap* messages : {&*catalogue.translated, &catalogue.english})
        if (const auto entry = messages->find(lower); entry != messages->end())
            return {entry->second, true};
    return {u"Unknown message: " + lower};
}

xstring LookupMessage(const xstring& key)
{
    return FindMessage(key).text;
}

xstring AbridgeLines(const std::vector<xstring>& lines, std::size_t most_shown)
{
    if (lines.size() <= most_shown)
        return Join(lines, u"\n");
    std::vector<xstring> shown(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(most_shown));
    shown.push_back(GetMessageText("COMMON.AND_MORE", lines.size() - most_shown));
    return Join(shown, u"\n");
}

} // namespace velkarn
