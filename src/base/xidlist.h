#pragma once

#include "base/path.h"

namespace dori {

/// Names an item of the file-system tree by its absolute path. The empty one is the top node above all
/// folders.
class xidlist {
public:
    xidlist() = default;
    explicit xidlist(const xstring& path) : path_(WithoutTrailingSlash(path)) {}

    const xstring& path() const { return path_; }
    bool empty() const { return path_.empty(); }

    xidlist combine(const xstring& child) const { return xidlist(JoinPath(path_, child)); }
    xidlist operator+(const xstring& child) const { return combine(child); }
    xidlist parent() const { return empty() || IsRootDir(path_) ? xidlist() : xidlist(ParentDir(path_)); }

    bool operator==(const xidlist&) const = default;

private:
    xstring path_;
};

} // namespace dori
