#include "base/xsettings.h"

#include "base/error.h"
#include "base/settings_file_record.h"

namespace dori {
namespace {

using Path = settings_file_record::handle_path;

struct Kind {
    const char16_t* article;
    const char16_t* name;
};

template <class T>
constexpr Kind kKind = std::is_same_v<T, bool>      ? Kind{u"a", u"boolean"}
                       : std::is_same_v<T, int>     ? Kind{u"an", u"integer"}
                       : std::is_same_v<T, xstring> ? Kind{u"a", u"string"}
                                                    : Kind{u"a", u"binary"};

template <class T>
xstring OperationName(const char16_t* verb)
{
    return Format(u"%s_%s_value", verb, kKind<T>.name);
}

template <class T>
app_error WrongKind(const xstring& operation, const xstring& name)
{
    return app_error(u"xsettings::%s : Value \"%s\" is not %s %s value.", operation, name, kKind<T>.article,
                     kKind<T>.name);
}

xstring Normalised(xstring name)
{
    return name.trim_and_collapse();
}

Path Extended(Path base, const xstring& path)
{
    for (xstring& component : Normalised(path).split(u"\\"))
        base.emplace_back(std::move(component));
    return base;
}

// A node that was deleted under the handle has no values.
const settings_value* ValuePointer(settings_node& root, const Path& path, const xstring& name)
{
    const settings_node* node = root.find(path);
    return node ? node->values.lookup(Normalised(name)) : nullptr;
}

} // namespace

xsettings::xsettings(const xstring& name, SETTINGS_LAYER layer) : record_(LoadSettingsFile(name, layer))
{
    record_->attach(path_);
}

xsettings::~xsettings()
{
    record_->detach(path_);
}

void xsettings::open_root_node()
{
    record_->read(u"open_root_node", [&](settings_node&) { path_.clear(); });
}

bool xsettings::subnode_exists(const xstring& path) const
{
    return record_->read(u"subnode_exists",
                         [&](settings_node& root) { return root.find(Extended(path_, path)) != nullptr; });
}

bool xsettings::open(const xstring& path)
{
    return record_->read(u"open", [&](settings_node& root) {
        Path target = Extended(path_, path);
        if (!root.find(target))
            return false;
        path_ = std::move(target);
        return true;
    });
}

void xsettings::create(const xstring& path)
{
    Path target;
    record_->change(u"create", [&](settings_node& root) {
        target = Extended(path_, path);
        if (target == path_ || root.find(target))
            return false;
        root.find_or_create(target);
        return true;
    });
    // Only now, so that a failed save leaves the handle where it was.
    record_->read(u"create", [&](settings_node&) { path_ = std::move(target); });
}

void xsettings::delete_subnode(const xstring& path)
{
    record_->change(u"delete_subnode", [&](settings_node& root) {
        const Path target = Extended({}, path);
        if (target.empty())
            return false;
        settings_node* parent =
            root.find_or_create(path_).find(settings_path(target).first(target.size() - 1));
        if (!parent)
            throw app_error(u"xsettings::delete_subnode : Attempt to delete non-existent node.");
        parent->subnodes.erase(target.back());
        return true;
    });
}

bool xsettings::value_exists(const xstring& name) const
{
    return record_->read(u"value_exists",
                         [&](settings_node& root) { return ValuePointer(root, path_, name) != nullptr; });
}

void xsettings::delete_value(const xstring& name)
{
    record_->change(u"delete_value", [&](settings_node& root) {
        root.find_or_create(path_).values.erase(name);
        return true;
    });
}

template <class T>
T xsettings::get_value(const xstring& name) const
{
    const xstring operation = OperationName<T>(u"get");
    return record_->read(operation, [&](settings_node& root) {
        const settings_value* value = ValuePointer(root, path_, name);
        if (!value)
            throw app_error(u"xsettings::get_value_pointer : Attempt to query non-existent value \"%s\".",
                            Normalised(name));
        if (!std::holds_alternative<T>(*value))
            throw WrongKind<T>(operation, Normalised(name));
        return std::get<T>(*value);
    });
}

template <class T>
std::optional<T> xsettings::find_value(const xstring& name) const
{
    return record_->read(OperationName<T>(u"find"), [&](settings_node& root) {
        const T* value = std::get_if<T>(ValuePointer(root, path_, name));
        return value ? std::optional<T>(*value) : std::nullopt;
    });
}

template <class T>
void xsettings::set_value(const xstring& name, const T& value)
{
    const xstring operation = OperationName<T>(u"set");
    record_->change(operation, [&](settings_node& root) {
        settings_value& stored = root.find_or_create(path_).values.insert(Normalised(name), value)->second;
        if (!std::holds_alternative<T>(stored))
            throw WrongKind<T>(operation, Normalised(name));
        stored = value;
        return true;
    });
}

bool xsettings::get_boolean_value(const xstring& name) const
{
    return get_value<bool>(name);
}

int xsettings::get_integer_value(const xstring& name) const
{
    return get_value<int>(name);
}

xstring xsettings::get_string_value(const xstring& name) const
{
    return get_value<xstring>(name);
}

xdatablock xsettings::get_binary_value(const xstring& name) const
{
    return get_value<xdatablock>(name);
}

std::optional<int> xsettings::find_integer_value(const xstring& name) const
{
    return find_value<int>(name);
}

std::optional<xstring> xsettings::find_string_value(const xstring& name) const
{
    return find_value<xstring>(name);
}

std::optional<xdatablock> xsettings::find_binary_value(const xstring& name) const
{
    return find_value<xdatablock>(name);
}

void xsettings::set_boolean_value(const xstring& name, bool value)
{
    set_value(name, value);
}

void xsettings::set_integer_value(const xstring& name, int value)
{
    set_value(name, value);
}

void xsettings::set_string_value(const xstring& name, const xstring& value)
{
    set_value(name, value);
}

void xsettings::set_binary_value(const xstring& name, const xdatablock& value)
{
    set_value(name, value);
}

} // namespace dori
