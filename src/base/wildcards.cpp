#include "base/wildcards.h"

#include "base/check.h"
#include "base/file_system.h"
#include "base/path.h"
#include "platform/file_io.h"

namespace dori {
namespace {

constexpr auto kNowhere = std::u16string_view::npos;

std::size_t CharacterSize(std::u16string_view text, std::size_t at)
{
    constexpr char16_t kSurrogateMask = 0xFC00;
    constexpr char16_t kHighSurrogate = 0xD800;
    return (text[at] & kSurrogateMask) == kHighSurrogate && at + 1 < text.size() ? 2 : 1;
}

xstring WithDot(const xstring& text)
{
    return text.contains(u'.') ? text : text + u'.';
}

/// The entries' names are whole paths.
std::vector<DirEntry> Expand(const xstring& path, LetterCase letters)
{
    if (const FileKind kind = GetFileKind(path); kind != FileKind::Missing)
        return {{path, kind}};
    const xstring normal = NormalPath(path);
    const xstring pattern = GetFileName(normal);
    if (!HasWildcards(GetFileName(path)))
        return {};

    const xstring folder = GetFileDir(normal);
    auto opened = platform::OpenFolder(folder.native(), Links::Follow);
    if (opened.error() == ENOENT || opened.error() == ENOTDIR)
        return {};
    const platform::Descriptor listing = Check(std::move(opened), normal);

    std::vector<DirEntry> matches;
    for (const platform::FolderEntry& entry : Check(platform::ListFolder(listing.get()), u"ResolveWildcards"))
        if (const xstring name = xstring::from_native(entry.name); MatchFilePattern(name, pattern, letters))
            matches.push_back({folder + name, entry.kind});
    return matches;
}

} // namespace

bool HasWildcards(std::u16string_view text)
{
    return text.find_first_of(u"*?") != kNowhere;
}

bool WildcardMatch(std::u16string_view name, std::u16string_view pattern, LetterCase letters)
{
    const auto same = [letters](char16_t left, char16_t right) {
        return left == right || (letters == LetterCase::Ignore && ToLower(left) == ToLower(right));
    };

    // On a mismatch only the latest star ever needs to take more, which keeps the cost at name times pattern.
    std::size_t after_star = kNowhere;
    std::size_t star_end = 0;
    std::size_t next = 0;
    for (std::size_t at = 0; at < name.size();) {
        const bool more = next < pattern.size();
        if (more && pattern[next] == u'*') {
            after_star = ++next;
            star_end = at;
        } else if (more && (pattern[next] == u'?' || same(pattern[next], name[at]))) {
            at += pattern[next++] == u'?' ? CharacterSize(name, at) : 1;
        } else if (after_star != kNowhere) {
            next = after_star;
            at = star_end += CharacterSize(name, star_end);
        } else {
            return false;
        }
    }
    return next == pattern.size() || pattern.substr(next) == u"*";
}

bool MatchFileMask(const xstring& name, const xstring& mask)
{
    return WildcardMatch(WithDot(name), WithDot(mask));
}

bool MatchFilePattern(const xstring& name, const xstring& pattern, LetterCase letters)
{
    return pattern == u"*.*" || WildcardMatch(name, pattern, letters);
}

std::vector<xstring> ResolveWildcards(const xstring& path, ListKind kind, LetterCase letters)
{
    std::vector<xstring> paths;
    for (DirEntry& match : Expand(path, letters))
        if (kind == ListKind::Both || (kind == ListKind::Folders) == (match.kind == FileKind::Folder))
            paths.push_back(std::move(match.name));
    return paths;
}

} // namespace dori
