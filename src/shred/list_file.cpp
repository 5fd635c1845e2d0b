#include "shred/list_file.h"

#include "base/path.h"
#include "base/temp_files.h"
#include "suite/velkarn_error.h"

#include <algorithm>

namespace velkarn {
namespace {

constexpr int kRandomLength = 8;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

xstring ListLine(const xstring& path)
{
    // NormalPath would turn "folder/.." into a path that no longer looks suspicious.
    const xstring line = IsAbsolutePath(path) ? path : NormalPath(path);
    if (line.empty() || IsWhiteSpace(line.view().back()) || line.find_first_of(u"\r\n") != xstring::npos)
        throw velkarn_error("COMMON.LIST_UNFIT_NAME", path);
    return line;
}

} // namespace

xstring WriteListFile(const xstring& prefix, std::vector<xstring> paths, const xstring& target)
{
    std::transform(paths.begin(), paths.end(), paths.begin(), ListLine);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    if (!target.empty())
        paths.insert(paths.begin(), ListLine(WithoutTrailingSlash(target)));

    std::string contents(kByteOrderMark);
    for (const xstring& path : paths)
        contents.append(path.native()).append(kLineEnd);

    const xstring folder = GetTempDir();
    const xstring name = folder + MakeTempName(folder, kRandomLength, prefix, u".list");
    xfile file(name, Access::Write, Disposition::CreateNew, Share::Read, kPrivateFileMode);
    try {
        file.write(contents.data(), contents.size());
        file.close();
    } catch (const generic_error&) {
        xfile::delete_file(name);
        throw;
    }
    return name;
}

std::vector<xstring> ReadListFile(const xstring& path)
{
    xfile file(path, Access::Read, Disposition::OpenExisting, Share::Read);
    std::string contents(kByteOrderMark.size(), '\0');
    file.read_some_at(0, contents.data(), contents.size());
    if (contents != kByteOrderMark)
        throw velkarn_error("COMMON.LIST_DAMAGED", path);
    contents.resize(file.size());
    file.read(contents.data(), contents.size());

    std::vector<xstring> lines;
    for (std::string_view rest = std::string_view(contents).substr(kByteOrderMark.size()); !rest.empty();) {
        // A line that was cut short would name a folder above the object, or a neighbour.
        const std::string_view line = rest.substr(0, rest.find(kLineEnd));
        if (line.size() == rest.size() || !line.starts_with('/') || line.find('\0') != line.npos)
            throw velkarn_error("COMMON.LIST_DAMAGED", path);
        lines.push_back(xstring::from_native(line));
        rest.remove_prefix(line.size() + kLineEnd.size());
    }
    return lines;
}

} // namespace velkarn
