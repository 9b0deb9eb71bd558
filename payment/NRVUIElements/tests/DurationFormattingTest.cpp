// Time spans as text, with rounding done before the split so seconds never read 60.
#include "payment/NRVUIElements/NRVDurationFormatter.h"
#include "payment/NRVUIElements/NRVDurationFormatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace payment {
namespace {

// The first two forms round and then split the span; the other three cut off what is left over. So
// 119.6 reads 2' 00" and 2:00, but 00:01 and 1 in the forms made of whole minutes.
TEST(DurationFormatting, TheKitsFormsOfASpan) {
    struct Case {
        double seconds;
        // Below a minute this form shows seconds with two decimals. 59.994 stays at 59.99, while
        // 59.996 would read 60.00 and so becomes 1' 00".
        const char* angle;
        // Rounds to whole seconds, so 59.994 already reads 1:00 here. Hours appear once there are
        // any, and below a minute the text is seconds with an s.
        const char* hms;
        // Hours do not wrap at a day: 90061 is 25 * 3600 + 60 + 1 and gives 25:01.
        const char* hoursMinutes;
        // The minutes left after full hours, without padding, and an empty text when there are
        // none, as for 36000 seconds. The hours form is empty in the same way below one hour.
        const char* minutesBeyond;
        const char* hours;
    };
    for (Case c : {
             Case{3725, "1\u00b0 02' 05\"", "1:02:05", "01:02", "2", "1"},
             Case{125, "2' 05\"", "2:05", "00:02", "2", ""},
             Case{42.25, "42.25\"", "42s", "00:00", "", ""},
             Case{0, "0.00\"", "00s", "00:00", "", ""},
             Case{36000, "10\u00b0 00' 00\"", "10:00:00", "10:00", "", "10"},
             Case{90061, "25\u00b0 01' 01\"", "25:01:01", "25:01", "1", "25"},
             // Rounded before the split: the carry reaches the minutes and the hours.
             Case{119.6, "2' 00\"", "2:00", "00:01", "1", ""},
             Case{3599.7, "1\u00b0 00' 00\"", "1:00:00", "00:59", "59", ""},
             Case{59.996, "1' 00\"", "1:00", "00:00", "", ""},
             // Below a minute the seconds-only forms keep their own precision.
             Case{59.994, "59.99\"", "1:00", "00:00", "", ""},
             Case{59.4, "59.40\"", "59s", "00:00", "", ""},
         }) {
        EXPECT_EQ(stringByFormattingTimeInterval(c.seconds), c.angle) << c.seconds;
        EXPECT_EQ(stringForHMSFromTimeInterval(c.seconds), c.hms) << c.seconds;
        EXPECT_EQ(stringForHoursAndMinutesFromTimeInterval(c.seconds), c.hoursMinutes) << c.seconds;
        EXPECT_EQ(stringForMinutesBeyondFullHourFromTimeInterval(c.seconds), c.minutesBeyond)
            << c.seconds;
        EXPECT_EQ(stringForHoursFromTimeInterval(c.seconds), c.hours) << c.seconds;
    }
}

TEST(DurationFormatting, SpansBeyondTheIntegerRangeGiveTextNotACrash) {
    // Converting such a value straight to an integer type is undefined in C++, so each form has to
    // deal with it beforehand.
    for (double t : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        EXPECT_FALSE(stringForHoursAndMinutesFromTimeInterval(t).empty()) << t;
        // The result is not compared, because an empty text is a valid answer of this form and the
        // next; the calls just have to return.
        stringForHoursFromTimeInterval(t);
        stringForMinutesBeyondFullHourFromTimeInterval(t);
        EXPECT_FALSE(stringByFormattingTimeInterval(t).empty()) << t;
    }
}

TEST(DurationFormatting, TheFormatterShowsButNeverParses) {
    NRVDurationFormatter formatter;
    // The same text as stringByFormattingTimeInterval gives for 125 seconds.
    EXPECT_EQ(formatter.stringFromNumber(125), "2' 05\"");
    // Its own output, a plain number and an empty text are all refused.
    for (const char* text : {"2' 05\"", "125", ""}) {
        EXPECT_FALSE(formatter.numberFromString(text)) << text;
    }
}

} // namespace
} // namespace payment
