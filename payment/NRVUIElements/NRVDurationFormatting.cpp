#include "payment/NRVUIElements/NRVDurationFormatting.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace payment {

namespace {

struct Split {
    double hours;
    double minutes;
    double seconds;
};

// Splits after rounding to what the text shows: whole seconds, or `secondsOnlyPrecision` steps
// (100 for hundredths) when the span stays below a minute at that precision. Rounding first is
// what carries 59.6 s of a minute into the next one.
Split split(double t, double secondsOnlyPrecision, bool& secondsOnly) {
    double fine = std::round(t * secondsOnlyPrecision) / secondsOnlyPrecision;
    secondsOnly = std::floor(fine / 60) <= 0;
    double shown = secondsOnly ? fine : std::round(t);
    double totalMinutes = std::floor(shown / 60);
    return {std::floor(totalMinutes / 60), std::fmod(totalMinutes, 60), std::fmod(shown, 60)};
}

template <typename... Args> std::string format(const char* pattern, Args... args) {
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
    return n < 0 ? std::string()
                 : std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

// Whole hours and minutes past them as the integer pair the short forms use; spans that are
// not finite count as none and huge ones stop at the integer range.
struct HoursMinutes {
    int hours;
    int minutes;
};

HoursMinutes hoursMinutes(double t) {
    if (!std::isfinite(t)) {
        t = 0;
    }
    double h = std::clamp(std::floor(t / 60 / 60), double(INT_MIN), double(INT_MAX));
    double mm = std::clamp(std::floor((t - h * 3600) / 60), double(INT_MIN), double(INT_MAX));
    return {static_cast<int>(h), static_cast<int>(mm)};
}

// The three forms of a style, by the leading unit, and the steps per second of the last one.
struct SpanForms {
    const char* hours;
    const char* minutes;
    const char* seconds;
    double secondsOnlyPrecision;
};

std::string formatSpan(double t, const SpanForms& forms) {
    bool secondsOnly = false;
    Split s = split(t, forms.secondsOnlyPrecision, secondsOnly);
    if (!secondsOnly && s.hours > 0) {
        return format(forms.hours, s.hours, s.minutes, s.seconds);
    }
    if (!secondsOnly && s.minutes > 0) {
        return format(forms.minutes, s.minutes, s.seconds);
    }
    return format(forms.seconds, s.seconds);
}

} // namespace

std::string stringByFormattingTimeInterval(double seconds) {
    return formatSpan(seconds, {"%.0f\u00b0 %02.0f' %02.0f\"", "%.0f' %02.0f\"", "%02.2f\"", 100});
}

std::string stringForHMSFromTimeInterval(double seconds) {
    return formatSpan(seconds, {"%.0f:%02.0f:%02.0f", "%.0f:%02.0f", "%02.0fs", 1});
}

std::string stringForHoursAndMinutesFromTimeInterval(double seconds) {
    auto hm = hoursMinutes(seconds);
    return format("%02d:%02d", hm.hours, hm.minutes);
}

std::string stringForMinutesBeyondFullHourFromTimeInterval(double seconds) {
    auto hm = hoursMinutes(seconds);
    return hm.minutes >= 1 ? format("%d", hm.minutes) : std::string();
}

std::string stringForHoursFromTimeInterval(double seconds) {
    auto hm = hoursMinutes(seconds);
    return hm.hours >= 1 ? format("%d", hm.hours) : std::string();
}

} // namespace payment
