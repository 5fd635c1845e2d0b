#pragma once

#include "base/error.h"
#include "base/xmap.h"
#include "base/xstring.h"

#include <vector>

/// The small XML dialect of the settings files: elements, quoted attributes, text, the five predefined
/// entities, and comments before the document element. There is no declaration.
namespace dori {

/// The document was read, but its text is wrong. The message ends with the file's path.
class xml_error : public app_error {
public:
    xml_error(const xstring& problem, const xstring& path) : app_error(u"%s\n%s", problem, path) {}
};

struct xml_element {
    xstring_nocase name; ///< empty for a comment
    xmap<xstring_nocase, xstring> attributes;
    xstring text; ///< trimmed, with a blank for each line break
    std::vector<xml_element> children;
};

class xml_reader {
public:
    /// Reads the whole file, in whichever encoding it has.
    explicit xml_reader(const xstring& path);

    /// The document element; what follows its end tag is ignored. Throws xml_error.
    xml_element parse();

private:
    xml_element read(std::u16string_view start_tag, int depth);
    std::u16string_view read_tag();
    xstring read_content();
    std::u16string_view read_until(char16_t end);

    xstring path_;
    xstring document_; ///< every line followed by one blank
    size_t position_ = 0;
};

/// Takes the text between "<" and ">".
bool IsXmlComment(std::u16string_view tag);
xstring XmlEscape(xstring text);
xstring XmlUnescape(xstring text);

} // namespace dori
