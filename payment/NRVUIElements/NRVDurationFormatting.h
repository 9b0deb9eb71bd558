#pragma once

#include <string>

namespace payment {

// Time spans in seconds as text. Seconds are rounded to the precision shown before the span is
// split, so a rounded 60 carries into the minutes (119.6 s is 2' 00", never 1' 60").

// 1° 02' 05" for hours; 2' 05" for minutes; 42.25" below a minute.
std::string stringByFormattingTimeInterval(double seconds);
// 1:02:05, 2:05, or 42s.
std::string stringForHMSFromTimeInterval(double seconds);
// 01:02.
std::string stringForHoursAndMinutesFromTimeInterval(double seconds);
// The minutes past the full hour, or "" when none.
std::string stringForMinutesBeyondFullHourFromTimeInterval(double seconds);
// The full hours, or "" when none.
std::string stringForHoursFromTimeInterval(double seconds);

} // namespace payment
