/*
 * Checks that dates are read and written in GMT for each numbered type, whatever zone the machine
 * is set to. Tables of cases hold the type, the text and the expected instant, and underEveryZone
 * repeats a whole table for a list of zones. Expected instants come from utc, which counts in
 * calendar days and so does not depend on the setting being changed. A type without a format and a
 * text that does not fit its type both give std::nullopt.
 */
#include "payment/model/NRVCashierDateFormatter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace payment {
namespace {

using namespace std::chrono;

Date utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return Date(sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s});
}

// Runs `check` once per machine time zone; the formatter must not notice any of them.
void underEveryZone(const std::function<void(const char* zone)>& check) {
    const char* saved = std::getenv("TZ");
    // Copied at once, because the setenv calls below may invalidate the pointer that getenv
    // returned.
    std::string restore = saved ? saved : "";
    // Zones on both sides of GMT, one with a half-hour offset, and a POSIX rule that needs no zone
    // database.
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata",
                             "Pacific/Kiritimati", "<-0500>5"}) {
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ, which setenv alone does not promise.
        tzset();
        check(zone);
    }
    // A variable that was not set is removed again, since an empty TZ is not the same as none.
    if (saved) {
        setenv("TZ", restore.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

struct ReadCase {
    long type;
    const char* text;
    std::optional<Date> date;
};

TEST(DateFormatterTest, ReadsEachTypeWhateverTheZone) {
    // The offset is subtracted, so 23:30 at -0500 becomes 04:30 GMT on the next day. Type 1
    // insists on a numeric offset, while type 3 also takes "Z", an offset with a colon, a
    // fraction, which is dropped, or no offset, which counts as GMT. Impossible days such as 29
    // February 2019 are refused rather than carried over into March.
    const ReadCase cases[] = {
        {1, "2019-05-04T10:20:30+0200", utc(2019, 5, 4, 8, 20, 30)},
        {1, "2019-05-04T23:30:00-0500", utc(2019, 5, 5, 4, 30, 0)},
        {1, "2019-05-04T10:20:30Z", std::nullopt},
        {1, "2019-05-04T10:20:30", std::nullopt},
        {1, "2019-02-29T10:20:30+0000", std::nullopt},
        {2, "2019-05-04", utc(2019, 5, 4)},
        {2, "2019-05-04T10:20:30+0200", std::nullopt},
        {2, "2019-13-01", std::nullopt},
        {3, "2014-03-30T09:13:00Z", utc(2014, 3, 30, 9, 13)},
        {3, "2014-03-30T09:13:00.000Z", utc(2014, 3, 30, 9, 13)},
        {3, "2014-03-30T09:13:00-07:00", utc(2014, 3, 30, 16, 13)},
        {3, "2014-03-30T09:13:00.123-07:00", utc(2014, 3, 30, 16, 13)},
        {3, "2014-03-30T09:13:00", utc(2014, 3, 30, 9, 13)},
        {3, "2014-03-30T09:13:00+0130", utc(2014, 3, 30, 7, 43)},
        {3, "2014-03-30", std::nullopt},
        {3, "", std::nullopt},
        {3, "2014-03-30T09:13:0\xC3\xA9Z", std::nullopt},
        {3,
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC:\xE2\x82\xAC\xE2\x82\xAC",
         std::nullopt},
        {3, "2014-03-30T09:13:00\xF0\x9F", std::nullopt},
        {4, "2019-05-04", std::nullopt},
    };
    underEveryZone([&](const char* zone) {
        for (const ReadCase& c : cases) {
            EXPECT_EQ(NRVCashierDateFormatter::sharedInstance().dateForString(c.text, c.type),
                      c.date)
                << "type " << c.type << " \"" << c.text << "\" under " << zone;
        }
        EXPECT_EQ(NRVCashierDateFormatter().dateForString(std::nullopt, 1), std::nullopt);
    });
}

struct WriteCase {
    long type;
    Date date;
    std::optional<std::string> text;
};

TEST(DateFormatterTest, WritesEachTypeInGmtWhateverTheZone) {
    // Fractions are cut off, so 30.999 seconds is written as 30. One second before the epoch must
    // still fall on 1969-12-31; rounding the day count towards zero would give 1970-01-01.
    const WriteCase cases[] = {
        {1, utc(2019, 5, 4, 8, 20, 30), "2019-05-04T08:20:30+0000"},
        {1, utc(2019, 5, 4, 8, 20, 30) + milliseconds{999}, "2019-05-04T08:20:30+0000"},
        {2, utc(2019, 5, 4, 4, 30), "2019-05-04"},
        {2, utc(1969, 12, 31, 23, 59, 59), "1969-12-31"},
        {3, utc(2014, 3, 30, 16, 13), "2014-03-30T16:13:00Z"},
        {4, utc(2014, 3, 30, 16, 13), std::nullopt},
    };
    underEveryZone([&](const char* zone) {
        for (const WriteCase& c : cases) {
            EXPECT_EQ(NRVCashierDateFormatter::sharedInstance().stringForDate(c.date, c.type),
                      c.text)
                << "type " << c.type << " under " << zone;
        }
        EXPECT_EQ(NRVCashierDateFormatter().stringForDate(std::nullopt, 1), std::nullopt);
    });
}

TEST(DateFormatterTest, MidnightIsTheGmtDay) {
    EXPECT_EQ(NRVCashierDateFormatter::dateAtMidnightWithGMT(utc(2019, 5, 4, 23, 59, 59)),
              utc(2019, 5, 4));
    // Before the epoch the day must be rounded down; cutting towards zero would land on 21 July.
    EXPECT_EQ(NRVCashierDateFormatter::dateAtMidnightWithGMT(utc(1969, 7, 20, 20, 17)),
              utc(1969, 7, 20));
}

} // namespace
} // namespace payment
