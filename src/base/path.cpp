#include "base/path.h"

#include "base/check.h"
#include "platform/file_io.h"

namespace dori {
namespace {

constexpr auto kNowhere = std::u16string_view::npos;

int NameStart(std::u16string_view path)
{
    return static_cast<int>(path.rfind(u'/') + 1);
}

/// The length of the path when there is no extension.
int ExtensionDot(const xstring& path)
{
    const std::size_t dot = path.view().rfind(u'.');
    return dot != kNowhere && static_cast<int>(dot) > NameStart(path) ? static_cast<int>(dot) : path.length();
}

/// Where ".." leads from a normal path: from a link, to the parent of what it points at.
xstring RealParent(const xstring& folder)
{
    const auto native = folder.native();
    if (platform::Stat(native).value_or({}).kind != platform::FileKind::Link)
        return ParentDir(folder);
    return ParentDir(xstring::from_native(platform::RealPathAsFarAsExists(native)));
}

} // namespace

xstring NormalPath(const xstring& path)
{
    const std::u16string_view text = path;
    const bool absolute = IsAbsolutePath(path);
    if (text.empty() || (absolute && text.find(u"//") == kNowhere && text.find(u"/.") == kNowhere))
        return path;

    xstring normal =
        absolute
            ? u"/"
            : xstring::from_native(Check(platform::CurrentFolder(), u"NormalPath/GetFullPathName : ", path));
    for (const xstring& component : path.split(u"/")) {
        if (component == u"..")
            normal = RealParent(normal);
        else if (component != u".")
            normal = JoinPath(normal, component);
    }
    return text.ends_with(u'/') ? WithTrailingSlash(normal) : normal;
}

xstring GetFileDir(const xstring& path)
{
    return path.left(NameStart(path));
}

xstring GetFileName(const xstring& path)
{
    return path.substring(NameStart(path));
}

xstring GetFileExt(const xstring& path)
{
    return path.substring(ExtensionDot(path) + 1);
}

xstring GetFileBaseName(const xstring& path)
{
    return path.left(ExtensionDot(path)).substring(NameStart(path));
}

bool HasExtension(const xstring& path)
{
    return ExtensionDot(path) < path.length();
}

xstring WithTrailingSlash(xstring path)
{
    if (!path.view().ends_with(u'/'))
        path += u'/';
    return path;
}

xstring WithoutTrailingSlash(xstring path)
{
    while (path.length() > 1 && path.view().ends_with(u'/'))
        path.erase(path.length() - 1);
    return path;
}

xstring JoinPath(const xstring& folder, const xstring& name)
{
    if (folder.empty())
        return name;
    // Walks put together a path for every entry, so it is made in one piece.
    const bool absolute = IsAbsolutePath(name), slash = !folder.view().ends_with(u'/');
    xstring path;
    path.reserve(folder.length() + (slash ? 1 : 0) + name.length() - (absolute ? 1 : 0));
    path += folder;
    if (slash)
        path += u'/';
    if (absolute)
        path += name.substring(1);
    else
        path += name;
    return path;
}

xstring ParentDir(const xstring& path)
{
    return WithoutTrailingSlash(GetFileDir(WithoutTrailingSlash(path)));
}

bool IsPathWithin(const xstring& path, const xstring& folder)
{
    return !path.empty() && !folder.empty() && WithTrailingSlash(path).starts_with(WithTrailingSlash(folder));
}

bool IsAbsolutePath(const xstring& path)
{
    return path.view().starts_with(u'/');
}

bool IsRootDir(const xstring& path)
{
    return !path.empty() && path.view().find_first_not_of(u'/') == kNowhere;
}

} // namespace dori
