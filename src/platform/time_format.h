#pragma once

#include <ctime>
#include <string>

namespace platform {

/// strftime formats, UTF-8.
struct DateTimeFormat {
    std::string date;
    std::string time;
    std::string twelve_hour; ///< What "%r" stands for.
};

/// The short date and the time of the user's locale, whatever locale the process has set.
DateTimeFormat UserDateTimeFormat();

/// `time` with its seconds taken out, with the separator before them ("%H:%M:%S" gives "%H:%M") or, where the
/// locale writes a unit after each field, the unit after them. "%T", "%r" and "%X" are spelt out first.
std::string WithoutSeconds(std::string time, const std::string& twelve_hour);

/// `time` in the user's local time and locale, by a strftime format.
std::string FormatUserTime(std::time_t time, const std::string& format);

} // namespace platform
