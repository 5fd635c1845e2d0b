#pragma once

#include "base/settings_store.h"
#include "base/xdatablock.h"
#include "base/xstring.h"

#include <memory>
#include <optional>
#include <vector>

namespace dori {

class settings_file_record;

/// A handle on one settings file of one layer. It stands on a node, at first the root; paths are relative to
/// that node and separated by backslashes. Names ignore case and surplus white space. Every change is on disk
/// and announced when the call returns. Handles are cheap, and any thread may use them.
class xsettings {
public:
    explicit xsettings(const xstring& name, SETTINGS_LAYER layer = SETTINGS_LAYER::User);
    xsettings(const xsettings&) = delete;
    xsettings& operator=(const xsettings&) = delete;
    ~xsettings();

    void open_root_node();
    bool subnode_exists(const xstring& path) const;
    /// Stays where it is and returns false when a node of the path is missing.
    bool open(const xstring& path);
    /// Like open, but creates the missing nodes.
    void create(const xstring& path);
    /// Only the last node of the path may be missing.
    void delete_subnode(const xstring& path);

    bool value_exists(const xstring& name) const;

    /// These throw app_error when the value is missing or of another kind.
    bool get_boolean_value(const xstring& name) const;
    int get_integer_value(const xstring& name) const;
    xstring get_string_value(const xstring& name) const;
    xdatablock get_binary_value(const xstring& name) const;

    /// These return nothing instead.
    std::optional<int> find_integer_value(const xstring& name) const;
    std::optional<xstring> find_string_value(const xstring& name) const;
    std::optional<xdatablock> find_binary_value(const xstring& name) const;

    /// These throw app_error when a value of another kind has the name.
    void set_boolean_value(const xstring& name, bool value);
    void set_integer_value(const xstring& name, int value);
    void set_string_value(const xstring& name, const xstring& value);
    void set_binary_value(const xstring& name, const xdatablock& value);

    /// Takes the name as it is stored, without tidying its white space. A missing value is no error.
    void delete_value(const xstring& name);

private:
    template <class T>
    T get_value(const xstring& name) const;
    template <class T>
    std::optional<T> find_value(const xstring& name) const;
    template <class T>
    void set_value(const xstring& name, const T& value);

    std::shared_ptr<settings_file_record> record_;
    /// The handle keeps names, not a node, so a reload or another handle's deletion leaves nothing dangling.
    std::vector<xstring_nocase> path_;
};

} // namespace dori
