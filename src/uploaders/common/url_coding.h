#pragma once

#include "base/xstring.h"

#include <map>
#include <string_view>

namespace velkarn::uploader {

/// Encodes every byte but the letters, the digits and "-._~": for a form value or one segment of a path.
xstring PercentEncode(std::string_view bytes);

/// Encodes only the characters that have a meaning in an address.
xstring UrlEscapeComponent(const xstring& text);
/// Decodes only the characters that an address may not hold, so a path keeps its structure.
xstring UrlUnescape(const xstring& text);
/// Decodes every code once, and "+" as a blank.
xstring UrlUnescapeComponent(const xstring& text);

struct UrlQuery {
    xstring path;
    std::map<xstring, xstring> parameters; ///< A repeated name keeps its first value.
};

UrlQuery ParseUrlQuery(const xstring& target);

/// Replaces every character that has a name in HTML 4 by its reference.
xstring HtmlEscape(const xstring& text);

} // namespace velkarn::uploader
