#include "platform/time_format.h"

#include <clocale>
#include <langinfo.h>

namespace platform {
namespace {

/// The user's own, not the process's, so that every program writes times alike.
class UserLocale {
public:
    UserLocale() : locale_(newlocale(LC_TIME_MASK, "", nullptr)) {}
    ~UserLocale()
    {
        if (locale_)
            freelocale(locale_);
    }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

constexpr const char* kTwelveHour = "%I:%M:%S %p";

bool IsSeconds(const std::string& format, std::size_t at)
{
    return format.compare(at, 2, "%S") == 0 || format.compare(at, 3, "%OS") == 0;
}

} // namespace

DateTimeFormat UserDateTimeFormat()
{
    const UserLocale locale;
    if (!locale.get())
        return {.date = "%m/%d/%y", .time = "%H:%M:%S", .twelve_hour = kTwelveHour};
    return {.date = nl_langinfo_l(D_FMT, locale.get()),
            .time = nl_langinfo_l(T_FMT, locale.get()),
            .twelve_hour = nl_langinfo_l(T_FMT_AMPM, locale.get())};
}

std::string WithoutSeconds(std::string time, const std::string& twelve_hour)
{
    // Spelt out in terms of itself, it would be spelt out for ever.
    const std::string hours = twelve_hour.empty() || twelve_hour.find("%r") != std::string::npos ||
                                      twelve_hour.find("%X") != std::string::npos ||
                                      twelve_hour.find("%T") != std::string::npos
                                  ? kTwelveHour
                                  : twelve_hour;
    for (std::size_t at = 0; (at = time.find('%', at)) != std::string::npos;) {
        const std::string spelt = time.compare(at, 2, "%T") == 0   ? "%H:%M:%S"
                                  : time.compare(at, 2, "%r") == 0 ? hours
                                  : time.compare(at, 2, "%X") == 0 ? "%H:%M:%S"
                                                                   : std::string();
        if (!spelt.empty()) {
            time.replace(at, 2, spelt);
            continue;
        }
        if (!IsSeconds(time, at)) {
            at += 2;
            continue;
        }
        std::size_t end = at + (time[at + 1] == 'O' ? 3 : 2);
        if (at > 0 && (time[at - 1] == ':' || time[at - 1] == '.')) {
            --at;
        } else {
            while (end < time.size() && time[end] != ' ' && time[end] != '%')
                ++end;
        }
        time.erase(at, end - at);
    }
    return time;
}

std::string FormatUserTime(std::time_t time, const std::string& format)
{
    std::tm local{};
    if (!localtime_r(&time, &local))
        return "?";
    // Lists ask once a row.
    static const UserLocale locale;
    char text[256];
    const std::size_t length = locale.get()
                                   ? strftime_l(text, sizeof text, format.c_str(), &local, locale.get())
                                   : std::strftime(text, sizeof text, format.c_str(), &local);
    return {text, length};
}

} // namespace platform
