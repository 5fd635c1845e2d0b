#include "browser/core/filter_criteria.h"

#include "base/file_time.h"
#include "base/path.h"
#include "base/wildcards.h"

#include <algorithm>

namespace velkarn::browser {
namespace {

/// By FileCategory.
constexpr std::array<const char16_t*, kFileCategoryCount> kCategoryExtensions = {
    u"exe dll ocx bat",
    u"rtf doc docx docm dot dotx dotm xls xlt xlsx xltx xlsm xltm xlsb xlam ppt pptx pptm potx potm ppam "
    u"ppsx ppsm mdb accdb accde accdt accdr sldx",
    u"jpg jpeg jpe png gif pcx psd tif tiff bmp dib djvu emf wmf ico icl psp raw jp2 jpc j2k jpf",
    u"3g2 3gp asf asx avi divx dream dvr-ms f4v fbr flv hdmov m2ts m4v mkv moi mov mp4 mpeg mpg mts mxf psh "
    u"rcproject rm rmvb scm smil srt stx swf tix ts vob vro wmv wtv xvid",
    u"mp3 wma wav ogg flac ape aiff au aac mp4 m4a ra 3gp",
    u"zip 7z arj bz2 cab rar gz z",
    u"htm html php mht asp js css aspx mhtml xml xht xhtml url pl",
};

std::uint64_t BytesOf(const SizeLimit& limit)
{
    return std::uint64_t{limit.value} << (10 * static_cast<int>(limit.unit));
}

bool ShareAny(const KeywordSet& own, const KeywordSet& marked)
{
    return std::ranges::any_of(own, [&](const xstring_nocase& keyword) { return marked.contains(keyword); });
}

} // namespace

FilterCriteria::FilterCriteria()
{
    before.time = after.time = CurrentTime().seconds;
}

std::set<xstring> ParseMasks(const xstring& text)
{
    std::set<xstring> masks;
    for (xstring& piece : text.split(u";")) {
        if (!piece.trim_and_collapse().empty())
            masks.insert(piece.contains(u'.') ? piece : piece + u".*");
    }
    return masks;
}

bool MatchesAnyMask(const xstring& name, const std::set<xstring>& masks)
{
    return masks.empty() || std::ranges::any_of(masks, [&](const xstring& mask) {
               return !mask.empty() && MatchFileMask(name, mask);
           });
}

FileFilter::FileFilter(FilterCriteria criteria) : criteria_(std::move(criteria))
{
    for (std::size_t category = 0; category < kFileCategoryCount; ++category) {
        if (!criteria_.use_categories || !criteria_.categories[category])
            continue;
        for (xstring& extension : xstring(kCategoryExtensions[category]).split(u" "))
            category_extensions_.insert(std::move(extension));
    }
}

bool FileFilter::Passes(const CEncryptedFile& file) const
{
    // A file without a date is before no date and after every date.
    const std::optional<platform::Timestamp>& time = file.time();
    return MatchesAnyMask(file.name(), criteria_.masks) &&
           (!criteria_.before.on || (time && time->seconds < criteria_.before.time)) &&
           (!criteria_.after.on || !time || time->seconds > criteria_.after.time) &&
           (!criteria_.larger.on || file.GetSize() > BytesOf(criteria_.larger)) &&
           (!criteria_.smaller.on || file.GetSize() < BytesOf(criteria_.smaller)) &&
           (category_extensions_.empty() || category_extensions_.contains(GetFileExt(file.name()))) &&
           PassesKeywords(file.keywords());
}

bool FileFilter::PassesKeywords(const KeywordSet& keywords) const
{
    if (criteria_.included.empty() && criteria_.excluded.empty())
        return true;
    const bool included = ShareAny(keywords, criteria_.included);
    const bool excluded = ShareAny(keywords, criteria_.excluded);
    return criteria_.keyword_mode == KeywordMode::IncludeByDefault ? included || !excluded
                                                                   : included && !excluded;
}

} // namespace velkarn::browser
