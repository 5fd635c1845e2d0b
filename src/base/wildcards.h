#pragma once

#include "base/xstring.h"

#include <vector>

namespace dori {

/// Patterns that a user typed are Exact; the suite's own, such as "*.bk", are Ignore.
enum class LetterCase { Exact, Ignore };
/// Whatever is not a real folder counts as a file, a link to a folder included.
enum class ListKind { Files, Folders, Both };

bool HasWildcards(std::u16string_view text);
/// "*" matches any run of characters and "?" one.
bool WildcardMatch(std::u16string_view name, std::u16string_view pattern,
                   LetterCase letters = LetterCase::Ignore);
/// The masks of scripts: case is ignored, "*.*" matches every name and "*" only those without a dot.
bool MatchFileMask(const xstring& name, const xstring& mask);
/// The patterns of ResolveWildcards: "*" and "*.*" both match every name.
bool MatchFilePattern(const xstring& name, const xstring& pattern, LetterCase letters = LetterCase::Exact);

/// The sorted paths that a pattern in the last component names. A path that exists as it stands names just
/// itself, so what this returns, or any listing, must never be passed in again. A missing folder gives
/// nothing.
std::vector<xstring> ResolveWildcards(const xstring& path, ListKind kind = ListKind::Files,
                                      LetterCase letters = LetterCase::Exact);

} // namespace dori
