#pragma once

#include "browser/core/encrypted_object.h"

#include <array>

namespace velkarn::browser {

struct DateLimit {
    bool on = false;
    std::int64_t time = 0; ///< Seconds since 1970, UTC.
};

enum class SizeUnit { Bytes, Kilobytes, Megabytes, Gigabytes };

struct SizeLimit {
    bool on = false;
    std::uint32_t value = 1;
    SizeUnit unit = SizeUnit::Bytes;
};

enum class FileCategory { Programs, OfficeFiles, Pictures, Videos, Sounds, Archives, WebFiles };
inline constexpr std::size_t kFileCategoryCount = 7;

/// What becomes of a file that has no marked keyword; one with both kinds goes the same way.
enum class KeywordMode { IncludeByDefault, ExcludeByDefault };
enum class FilterScope { Everything, CurrentFolder, CurrentSubtree };

struct FilterCriteria {
    /// Nothing is on, and both dates are the present.
    FilterCriteria();

    std::set<xstring> masks;
    DateLimit before;
    DateLimit after;
    SizeLimit larger;
    SizeLimit smaller;
    bool use_categories = false;
    std::array<bool, kFileCategoryCount> categories{}; ///< By FileCategory.
    KeywordMode keyword_mode = KeywordMode::IncludeByDefault;
    FilterScope scope = FilterScope::Everything;
    KeywordSet included; ///< With neither set filled, keywords are ignored.
    KeywordSet excluded;
};

/// From the text "a*;*.txt" as typed. A mask without a dot gets ".*".
std::set<xstring> ParseMasks(const xstring& text);
/// True for an empty set.
bool MatchesAnyMask(const xstring& name, const std::set<xstring>& masks);

/// The criteria, ready to test many files.
class FileFilter {
public:
    explicit FileFilter(FilterCriteria criteria);

    bool Passes(const CEncryptedFile& file) const;

private:
    bool PassesKeywords(const KeywordSet& keywords) const;

    FilterCriteria criteria_;
    std::set<xstring_nocase> category_extensions_;
};

} // namespace velkarn::browser
