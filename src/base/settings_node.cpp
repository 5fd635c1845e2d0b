#include "base/settings_node.h"

#include "base/encoders.h"
#include "base/format.h"
#include "base/xml_reader.h"

#include <cstdlib>
#include <string>

namespace dori {
namespace {

constexpr int kBase64LineLength = 80;
constexpr char16_t kIndent[] = u"    ";

xstring WriteValue(const xstring& name, const settings_value& value, const xstring& indent)
{
    if (const auto* flag = std::get_if<bool>(&value))
        return Format(u"<BooleanValue Name=\"%s\" Value=\"%s\"/>", name, *flag ? u"Yes" : u"No");
    if (const auto* number = std::get_if<int>(&value))
        return Format(u"<IntegerValue Name=\"%s\" Value=\"%i\"/>", name, *number);
    if (const auto* text = std::get_if<xstring>(&value))
        return Format(u"<StringValue Name=\"%s\">%s</StringValue>", name, XmlEscape(*text));

    const xstring line_break = u"\n" + indent + kIndent;
    xstring lines = EncoderBase64().encode_lines(std::get<xdatablock>(value), kBase64LineLength, line_break);
    if (lines.length() > kBase64LineLength)
        lines = line_break + lines + u"\n" + indent;
    return Format(u"<BinaryValue Name=\"%s\">%s</BinaryValue>", name, lines);
}

void WriteContents(xstring& out, const settings_node& node, const xstring& indent)
{
    for (const auto& [name, value] : node.values)
        out += indent + WriteValue(XmlEscape(name), value, indent) + u"\n";
    for (const auto& [name, subnode] : node.subnodes) {
        out += indent + u"<Node Name=\"" + XmlEscape(name) + u"\">\n";
        WriteContents(out, *subnode, indent + kIndent);
        out += indent + u"</Node>\n";
    }
}

class DocumentReader {
public:
    explicit DocumentReader(const xstring& file) : file_(file) {}

    settings_node ReadRoot(const xml_element& element) const
    {
        Require(element.name == u"DoriSettings", u"Not a settings file.");
        Require(element.attributes.empty(), u"Root node can't have attributes.");
        RequireNoContent(element);
        return ReadChildren(element);
    }

private:
    void Require(bool condition, const char16_t* problem) const
    {
        if (!condition)
            throw xml_error(problem, file_);
    }

    void RequireNoContent(const xml_element& node) const
    {
        Require(node.text.empty(), u"Settings file node can't have content.");
    }

    xml_error Invalid(const char16_t* what, const xstring& text) const
    {
        return xml_error(Format(u"Invalid %s \"%s\".", what, text), file_);
    }

    xstring Attribute(const xml_element& element, const char16_t* name, const char16_t* problem) const
    {
        const xstring* value = element.attributes.lookup(name);
        Require(value != nullptr, problem);
        return *value;
    }

    settings_node ReadChildren(const xml_element& element) const
    {
        settings_node node;
        for (const xml_element& child : element.children) {
            if (child.name == u"Node")
                ReadNode(child, node);
            else
                ReadValue(child, node);
        }
        return node;
    }

    void ReadNode(const xml_element& element, settings_node& parent) const
    {
        RequireNoContent(element);
        Require(element.attributes.count() == 1,
                u"Invalid number of node attributes (must be node name only).");
        const xstring_nocase name = Attribute(element, u"Name", u"Node name attribute not found.");
        parent.subnodes[name] = std::make_unique<settings_node>(ReadChildren(element));
    }

    void ReadValue(const xml_element& element, settings_node& parent) const
    {
        const xstring_nocase& kind = element.name;
        const bool scalar = kind == u"BooleanValue" || kind == u"IntegerValue";
        if (!scalar && kind != u"StringValue" && kind != u"BinaryValue")
            throw Invalid(u"value tag", kind);
        Require(element.attributes.count() == (scalar ? 2 : 1), u"Invalid number of value attributes.");
        Require(!scalar || element.text.empty(), u"Boolean or integer values can't have content.");
        const xstring text =
            scalar ? Attribute(element, u"Value", u"Value attribute not found.") : element.text;

        settings_value& value =
            parent.values[Attribute(element, u"Name", u"Value name attribute not found.")];
        if (kind == u"BooleanValue")
            value = ReadBoolean(text);
        else if (kind == u"IntegerValue")
            value = ReadInteger(text);
        else if (kind == u"StringValue")
            value = text;
        else
            value = EncoderBase64().decode(text);
    }

    bool ReadBoolean(const xstring_nocase& text) const
    {
        if (text != u"Yes" && text != u"No")
            throw Invalid(u"boolean value", text);
        return text == u"Yes";
    }

    // Decimal, octal or hexadecimal, and what follows the number is ignored. It wraps, so 0xFFFFFFFF is -1.
    int ReadInteger(const xstring& text) const
    {
        const std::string narrow(text.utf8());
        char* end = nullptr;
        const long long number = std::strtoll(narrow.c_str(), &end, 0);
        if (end == narrow.c_str())
            throw Invalid(u"integer value", text);
        return static_cast<int>(number);
    }

    const xstring& file_;
};

} // namespace

settings_node* settings_node::find(settings_path path)
{
    if (path.empty())
        return this;
    const auto* subnode = subnodes.lookup(path.front());
    return subnode ? (*subnode)->find(path.subspan(1)) : nullptr;
}

settings_node& settings_node::find_or_create(settings_path path)
{
    if (path.empty())
        return *this;
    const auto subnode = subnodes.insert(path.front(), std::make_unique<settings_node>());
    return subnode->second->find_or_create(path.subspan(1));
}

xstring settings_node::write_document() const
{
    xstring out = u"<DoriSettings>\n";
    WriteContents(out, *this, kIndent);
    out += u"</DoriSettings>\n";
    return out;
}

settings_node settings_node::from_document(const xml_element& document, const xstring& file)
{
    return DocumentReader(file).ReadRoot(document);
}

} // namespace dori
