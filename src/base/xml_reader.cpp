#include "base/xml_reader.h"

#include "base/xtextfile.h"

#include <algorithm>

namespace dori {
namespace {

using View = std::u16string_view;

constexpr View kTagBlanks = u" \t\r\n";
constexpr View kWhiteSpace = u" \t\r\n\v\f";
// Keeps a damaged file from exhausting the stack.
constexpr int kMaxDepth = 256;

// The ampersand comes first: it is escaped before the others and unescaped after them.
constexpr std::pair<const char16_t*, const char16_t*> kEntities[] = {
    {u"&", u"&amp;"}, {u"<", u"&lt;"}, {u">", u"&gt;"}, {u"'", u"&apos;"}, {u"\"", u"&quot;"}};

// Cuts the first `count` characters, or all that there are, off `text` and returns them.
View Take(View& text, size_t count)
{
    const View taken = text.substr(0, count);
    text.remove_prefix(taken.size());
    return taken;
}

// Returns whether anything is left.
bool SkipBlanks(View& text)
{
    Take(text, text.find_first_not_of(kTagBlanks));
    return !text.empty();
}

xml_error TagError(const char16_t* problem, View tag, const xstring& path)
{
    return xml_error(xstring(problem) + u" <" + xstring(tag) + u">.", path);
}

// The parsed text between "<" and ">".
struct xml_tag {
    xml_tag(const xstring& path, View text);

    xstring_nocase name;
    xmap<xstring_nocase, xstring> attributes;
    bool end_tag = false;
    bool empty_element = false;
};

xml_tag::xml_tag(const xstring& path, View text)
{
    View rest = text;
    end_tag = rest.starts_with(u'/');
    rest.remove_prefix(end_tag ? 1 : 0);
    if (rest.empty())
        throw xml_error(u"Invalid XML tag.", path);
    empty_element = rest.ends_with(u'/');
    rest.remove_suffix(empty_element ? 1 : 0);
    if (end_tag && empty_element)
        throw TagError(u"Invalid XML tag", text, path);

    name = xstring(Take(rest, rest.find_first_of(kTagBlanks)));
    if (name.empty())
        throw TagError(u"No tag name found", text, path);

    while (SkipBlanks(rest)) {
        if (end_tag)
            throw TagError(u"Attributes are not allowed in end tag", text, path);
        const xstring_nocase attribute(Take(rest, rest.find_first_of(u" \t\r\n=")));
        if (attributes.contains(attribute))
            throw TagError(u"Duplicate attributes", text, path);
        Take(rest, rest.find(u'='));
        Take(rest, 1);
        if (!SkipBlanks(rest))
            throw TagError(u"No attribute value found", text, path);
        const char16_t quote = Take(rest, 1).front();
        const size_t length = rest.find(quote);
        if ((quote != u'"' && quote != u'\'') || length == View::npos)
            throw TagError(u"Invalid attribute value", text, path);
        attributes.insert(attribute, XmlUnescape(xstring(Take(rest, length))));
        Take(rest, 1);
    }
}

} // namespace

xml_reader::xml_reader(const xstring& path) : path_(path)
{
    xtextfile file;
    file.open(path);
    while (!file.eof()) {
        document_ += file.read_line();
        document_ += u' ';
    }
}

xml_element xml_reader::parse()
{
    View tag = read_tag();
    while (IsXmlComment(tag))
        tag = read_tag();
    return read(tag, 0);
}

xml_element xml_reader::read(View start_tag, int depth)
{
    if (IsXmlComment(start_tag))
        return {};
    if (depth > kMaxDepth)
        throw xml_error(u"XML elements are nested too deeply.", path_);
    xml_tag start(path_, start_tag);
    if (start.end_tag)
        throw TagError(u"Unexpected end tag", start_tag, path_);

    xml_element element{start.name, std::move(start.attributes)};
    while (!start.empty_element) {
        if (const xstring content = read_content(); !content.empty())
            element.text += element.text.empty() ? content : u" " + content;
        const View next_tag = read_tag();
        const xml_tag next(path_, next_tag);
        if (next.end_tag && next.name != element.name)
            throw TagError(u"Unexpected end tag", start_tag, path_);
        if (next.end_tag)
            break;
        element.children.push_back(read(next_tag, depth + 1));
    }
    return element;
}

View xml_reader::read_tag()
{
    const View document = document_;
    const size_t first = document.find_first_not_of(kWhiteSpace, position_);
    if (first != View::npos && document[first] != u'<')
        throw xml_error(u"Invalid character encountered while expecting XML tag.", path_);
    read_until(u'<');
    const View tag = read_until(u'>').substr(1);
    ++position_;
    return tag;
}

xstring xml_reader::read_content()
{
    xstring content(read_until(u'<'));
    content.trim_left();
    content.trim_right();
    return XmlUnescape(std::move(content));
}

View xml_reader::read_until(char16_t end)
{
    const View rest = View(document_).substr(position_);
    const size_t length = rest.find(end);
    if (length == View::npos)
        throw xml_error(u"Premature EOF parsing XML file.", path_);
    position_ += length;
    return rest.substr(0, length);
}

bool IsXmlComment(View tag)
{
    return tag.size() > 5 && tag.starts_with(u"!--") && tag.ends_with(u"--");
}

xstring XmlEscape(xstring text)
{
    for (const auto& [character, entity] : kEntities)
        text.replace(character, entity);
    return text;
}

xstring XmlUnescape(xstring text)
{
    std::for_each(std::rbegin(kEntities), std::rend(kEntities),
                  [&](const auto& entity) { text.replace(entity.second, entity.first); });
    return text;
}

} // namespace dori
