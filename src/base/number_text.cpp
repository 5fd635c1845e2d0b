#include "base/number_text.h"

#include "base/format.h"
#include "platform/number_format.h"
#include "platform/time_format.h"

#include <algorithm>
#include <climits>

namespace dori {

xstring FormatNumber(std::uint64_t number)
{
    static const platform::DigitGrouping grouping = platform::UserDigitGrouping();
    return FormatNumber(number, grouping);
}

xstring LocalTimeText(std::int64_t seconds)
{
    static const platform::DateTimeFormat format = platform::UserDateTimeFormat();
    return LocalTimeText(seconds, format);
}

xstring LocalTimeText(std::int64_t seconds, const platform::DateTimeFormat& format)
{
    const std::string spelt = format.date + ' ' + platform::WithoutSeconds(format.time, format.twelve_hour);
    return xstring::from_utf8(platform::FormatUserTime(static_cast<std::time_t>(seconds), spelt));
}

xstring FormatNumber(std::uint64_t number, const platform::DigitGrouping& grouping)
{
    std::string text = std::to_string(number);
    int point = static_cast<int>(text.size());
    for (std::size_t group = 0; !grouping.sizes.empty(); ++group) {
        const int size = grouping.sizes[std::min(group, grouping.sizes.size() - 1)];
        point -= size;
        if (size <= 0 || size == CHAR_MAX || point <= 0)
            break;
        text.insert(static_cast<std::size_t>(point), grouping.separator);
    }
    return xstring::ConvertToUtf16(text);
}

xstring SizeToText(std::uint64_t bytes)
{
    constexpr std::uint64_t kKilo = 1024;
    constexpr std::uint64_t kMega = kKilo * kKilo;
    constexpr std::uint64_t kGiga = kMega * kKilo;
    const auto exact = static_cast<double>(bytes);

    if (bytes >= 100 * kGiga)
        return Format(u"%u Gb", bytes / kGiga);
    if (bytes >= kGiga)
        return Format(bytes >= 10 * kGiga ? u"%4.1f Gb" : u"%4.2f Gb", exact / kGiga);
    if (bytes >= 10 * kMega)
        return Format(u"%u Mb", bytes / kMega);
    if (bytes >= kMega)
        return Format(u"%3.1f Mb", exact / kMega);
    if (bytes >= kKilo)
        return Format(u"%u kb", bytes / kKilo);
    return bytes > 0 ? u"1 kb" : u"0 kb";
}

} // namespace dori
