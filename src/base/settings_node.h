#pragma once

#include "base/xdatablock.h"
#include "base/xmap.h"
#include "base/xstring.h"

#include <memory>
#include <span>
#include <variant>

namespace dori {

struct xml_element;

using settings_value = std::variant<bool, int, xstring, xdatablock>;
using settings_path = std::span<const xstring_nocase>;

/// A node of a settings file. A value and a subnode may share a name.
struct settings_node {
    /// The node at `path` below this one; null when it is missing.
    settings_node* find(settings_path path);
    settings_node& find_or_create(settings_path path);

    /// The text of the file that has this node as its root; lines end in a line feed.
    xstring write_document() const;
    /// Throws xml_error, which names `file`.
    static settings_node from_document(const xml_element& document, const xstring& file);

    xmap<xstring_nocase, std::unique_ptr<settings_node>> subnodes;
    xmap<xstring_nocase, settings_value> values;
};

} // namespace dori
