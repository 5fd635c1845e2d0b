#include "base/json.h"

#include "base/error.h"

#include <algorithm>

namespace dori {
namespace {

template <typename Kind>
const Kind& Expect(const json_value::Payload& payload, const char16_t* description)
{
    if (const auto* value = std::get_if<Kind>(&payload))
        return *value;
    throw app_error(u"json_value : The value is not %s.", description);
}

bool IsNested(const json_value& value)
{
    return std::holds_alternative<json_array>(value.payload()) ||
           std::holds_alternative<json_object>(value.payload());
}

/// What stands before an item or a closing bracket.
xstring Gap(int step, bool new_line, int indentation)
{
    if (step == 0)
        return {};
    return new_line ? u"\n" + xstring(indentation, u' ') : xstring(u" ");
}

struct ValueWriter {
    int step;
    int depth;

    xstring operator()(std::monostate) const { return u"null"; }
    xstring operator()(bool value) const { return value ? u"true" : u"false"; }
    xstring operator()(std::int64_t value) const { return Format(u"%i", value); }
    xstring operator()(double value) const
    {
        const xstring text = Format(u"%g", value);
        return text.find_first_of(u".+eE") == xstring::npos ? text + u".0" : text;
    }
    xstring operator()(const xstring& text) const { return u"\"" + JsonEscape(text) + u'"'; }
    xstring operator()(const json_array& array) const { return array.to_string(step, depth); }
    xstring operator()(const json_object& object) const { return object.to_string(step, depth); }
};

} // namespace

json_array& json_array::add(json_value value)
{
    values_.push_back(std::move(value));
    return *this;
}

xstring json_array::to_string(int step, int depth) const
{
    if (values_.empty())
        return u"[ ]";
    std::vector<xstring> items;
    bool after_nested = false;
    for (const json_value& value : values_) {
        items.push_back(Gap(step, after_nested || IsNested(value), step + depth) +
                        value.to_string(step, step + depth));
        after_nested = IsNested(value);
    }
    return u"[" + Join(items, u",") + Gap(step, after_nested, depth + 1) + u']';
}

json_object& json_object::add(xstring name, json_value value)
{
    elements_.push_back({std::move(name), std::move(value)});
    return *this;
}

bool json_object::has_element(const xstring& name) const
{
    return std::ranges::find(elements_, name, &json_element::name) != elements_.end();
}

const json_value& json_object::get_element(const xstring& name) const
{
    const auto element = std::ranges::find(elements_, name, &json_element::name);
    if (element == elements_.end())
        throw app_error(u"json_object::get_element : No such element.");
    return element->value;
}

xstring json_object::to_string(int step, int depth) const
{
    if (elements_.empty())
        return u"{ }";
    std::vector<xstring> items;
    for (const json_element& element : elements_)
        items.push_back(Gap(step, true, step + depth) + element.to_string(step, step + depth));
    return u"{" + Join(items, u",") + Gap(step, true, depth + 1) + u'}';
}

xstring json_element::to_string(int step, int depth) const
{
    return u"\"" + JsonEscape(name) + u"\":" + Gap(step, false, 0) + value.to_string(step, step + depth);
}

const xstring& json_value::as_string() const
{
    return Expect<xstring>(payload_, u"a string");
}

const json_array& json_value::as_array() const
{
    return Expect<json_array>(payload_, u"an array");
}

const json_object& json_value::as_object() const
{
    return Expect<json_object>(payload_, u"an object");
}

xstring json_value::to_string(int step, int depth) const
{
    return std::visit(ValueWriter{step, depth}, payload_);
}

} // namespace dori
