#pragma once

#include "base/xstring.h"

#include <cstdint>
#include <variant>
#include <vector>

/// A JSON tree. The reader is lenient: commas are optional, and integers may be hexadecimal or octal. Every
/// failure is an app_error. `to_string` with a step of 0 gives the compact form, which is pure ASCII.
namespace dori {

class json_value;
struct json_element;

class json_array {
public:
    json_array& add(json_value value);
    const std::vector<json_value>& values() const { return values_; }
    xstring to_string(int step = 0, int depth = 0) const;

private:
    std::vector<json_value> values_;
};

/// Members keep their order, and a name may come more than once.
class json_object {
public:
    json_object() = default;
    /// Whatever follows the closing brace is ignored.
    explicit json_object(const xstring& text);

    json_object& add(xstring name, json_value value);
    bool has_element(const xstring& name) const;
    /// The value of the first member of exactly that name.
    const json_value& get_element(const xstring& name) const;
    const std::vector<json_element>& elements() const { return elements_; }
    xstring to_string(int step = 0, int depth = 0) const;

private:
    std::vector<json_element> elements_;
};

class json_value {
public:
    using Payload =
        std::variant<std::monostate, bool, std::int64_t, double, xstring, json_array, json_object>;

    json_value() = default;
    template <typename T>
    requires std::is_constructible_v<Payload, T> json_value(T payload) : payload_(std::move(payload)) {}

    const Payload& payload() const { return payload_; }
    /// These throw when the value is of another kind.
    const xstring& as_string() const;
    const json_array& as_array() const;
    const json_object& as_object() const;

    xstring to_string(int step = 0, int depth = 0) const;

private:
    Payload payload_;
};

struct json_element {
    xstring name;
    json_value value;

    xstring to_string(int step = 0, int depth = 0) const;
};

xstring JsonEscape(const xstring& text);
xstring JsonUnescape(const xstring& text);

} // namespace dori
