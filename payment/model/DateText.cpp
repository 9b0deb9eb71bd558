/*
 * Reads fixed-width date texts into instants and writes instants back as GMT texts. Each public
 * reader sets one Cursor on the text and hands it to the day, time and zone readers in turn; they
 * share its position, so their order must follow the order of the text. A part that does not fit
 * makes the whole read give none. The writers split an instant into its GMT day and the time since
 * that day began.
 */
#include "payment/model/DateText.h"

#include <chrono>
#include <cstdio>

namespace payment::datetext {

namespace {

using namespace std::chrono;

// Reads a text from left to right; every read checks the bounds first.
class Cursor {
public:
    // Only a view is held, so the text must outlive the cursor.
    explicit Cursor(std::string_view text) : text_(text) {}

    bool digits(int count, int& out) {
        // `pos_` never passes the end of the text, so this unsigned subtraction cannot wrap.
        if (text_.size() - pos_ < static_cast<size_t>(count)) {
            return false;
        }
        out = 0;
        for (int i = 0; i < count; ++i) {
            char c = text_[pos_ + static_cast<size_t>(i)];
            if (c < '0' || c > '9') {
                return false;
            }
            out = out * 10 + (c - '0');
        }
        // The position moves only once all the digits are read, so after a failure the caller can
        // try something else from the same place; `out` may already hold part of a number by then.
        pos_ += static_cast<size_t>(count);
        return true;
    }
    bool literal(char expected) {
        if (pos_ < text_.size() && text_[pos_] == expected) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::optional<char> sign() {
        if (literal('+')) {
            return '+';
        }
        if (literal('-')) {
            return '-';
        }
        return std::nullopt;
    }
    bool atEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

std::optional<sys_days> readDayPart(Cursor& in) {
    int y = 0, m = 0, d = 0;
    if (!in.digits(4, y) || !in.literal('-') || !in.digits(2, m) || !in.literal('-') ||
        !in.digits(2, d)) {
        return std::nullopt;
    }
    year_month_day day{year{y}, month{static_cast<unsigned>(m)},
                       std::chrono::day{static_cast<unsigned>(d)}};
    // The calendar check refuses days such as 2023-02-29, which pass the digit checks.
    if (!day.ok()) {
        return std::nullopt;
    }
    return sys_days{day};
}

std::optional<seconds> readTimePart(Cursor& in) {
    int h = 0, m = 0, s = 0;
    // Hour 24 and a leap second written as 60 are refused too.
    if (!in.digits(2, h) || !in.literal(':') || !in.digits(2, m) || !in.literal(':') ||
        !in.digits(2, s) || h > 23 || m > 59 || s > 59) {
        return std::nullopt;
    }
    return hours{h} + minutes{m} + seconds{s};
}

std::optional<Date> readDateTime(Cursor& in) {
    std::optional<sys_days> day = readDayPart(in);
    if (!day || !in.literal('T')) {
        return std::nullopt;
    }
    std::optional<seconds> time = readTimePart(in);
    if (!time) {
        return std::nullopt;
    }
    return Date(*day + *time);
}

std::optional<minutes> offset(char sign, int h, int m) {
    if (h > 23 || m > 59) {
        return std::nullopt;
    }
    minutes value = hours{h} + minutes{m};
    return sign == '-' ? -value : value;
}

// "+HHMM" exactly.
std::optional<minutes> readNumericOffset(Cursor& in) {
    std::optional<char> sign = in.sign();
    int h = 0, m = 0;
    if (!sign || !in.digits(2, h) || !in.digits(2, m)) {
        return std::nullopt;
    }
    return offset(*sign, h, m);
}

// "Z", "+HH", "+HHMM" or "+HH:MM", as the POSIX "%z" reads them.
std::optional<minutes> readZone(Cursor& in) {
    if (in.literal('Z')) {
        return minutes{0};
    }
    std::optional<char> sign = in.sign();
    int h = 0, m = 0;
    if (!sign || !in.digits(2, h)) {
        return std::nullopt;
    }
    bool colon = in.literal(':');
    // Minutes are optional only without a colon: "+02" is two hours, "+02:30" two and a half, and
    // "+02:" is refused.
    if (!in.digits(2, m)) {
        if (colon) {
            return std::nullopt;
        }
        // A failed read can leave a digit behind: for "+023x" `m` holds 3 here, and the zone must
        // still be two hours exactly.
        m = 0;
    }
    return offset(*sign, h, m);
}

} // namespace

std::optional<Date> readFullyQualified(std::string_view text) {
    Cursor in(text);
    std::optional<Date> local = readDateTime(in);
    std::optional<minutes> zone = local ? readNumericOffset(in) : std::nullopt;
    if (!zone || !in.atEnd()) {
        return std::nullopt;
    }
    // The zone is how far local time runs ahead of GMT, so it is taken away: 12:00:00 with "+0200"
    // is 10:00:00 GMT.
    return *local - *zone;
}

std::optional<Date> readDay(std::string_view text) {
    Cursor in(text);
    std::optional<sys_days> day = readDayPart(in);
    if (!day || !in.atEnd()) {
        return std::nullopt;
    }
    return Date(*day);
}

std::optional<Date> readDateTimeWithZone(std::string_view text) {
    Cursor in(text);
    std::optional<Date> local = readDateTime(in);
    std::optional<minutes> zone = local ? readZone(in) : std::nullopt;
    if (!zone) {
        return std::nullopt;
    }
    return *local - *zone;
}

namespace {

std::string dayText(sys_days day) {
    year_month_day ymd{day};
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

} // namespace

std::string writeDateTime(Date date, std::string_view zoneSuffix) {
    // Rounding down rather than toward zero matters before 1970: half a second before the epoch
    // becomes 23:59:59 on 1969-12-31, not midnight of the next day. It also keeps the time of day
    // below from being negative.
    auto instant = floor<seconds>(date);
    sys_days day = floor<days>(instant);
    hh_mm_ss time{instant - day};
    char text[16];
    std::snprintf(text, sizeof text, "T%02d:%02d:%02d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return dayText(day) + text + std::string(zoneSuffix);
}

std::string writeDay(Date date) {
    return dayText(floor<days>(date));
}

} // namespace payment::datetext
