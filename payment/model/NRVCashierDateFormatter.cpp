/*
 * Converts between dates and three text forms, with the type argument choosing the form. ISO 8601
 * input is first rewritten to one shape, seconds followed by "+HHMM", so that a single reader can
 * handle its variants; the other forms go straight to their readers. The rewriting works on
 * character positions, which is why the text is first split into UTF-8 characters.
 */
#include "payment/model/NRVCashierDateFormatter.h"

#include "payment/model/DateText.h"

#include <string_view>
#include <vector>

namespace payment {

namespace {

// The characters of a UTF-8 text, each as its bytes; a byte that does not start a complete
// sequence counts as one character, so no read ever passes the end of the text.
std::vector<std::string_view> utf8Characters(std::string_view text) {
    std::vector<std::string_view> characters;
    size_t pos = 0;
    while (pos < text.size()) {
        auto lead = static_cast<unsigned char>(text[pos]);
        // The lead byte gives the sequence length: 0xC3 announces two bytes, 0xE2 three. A stray
        // continuation byte such as 0x80 falls to the last case and stands alone.
        size_t length = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 1;
        if (length > text.size() - pos) {
            length = 1;
        }
        for (size_t i = 1; i < length; ++i) {
            // Continuation bytes have the bit pattern 10xxxxxx. If one does not, only the lead
            // byte is taken, and the following bytes are examined afresh.
            if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) {
                length = 1;
                break;
            }
        }
        characters.push_back(text.substr(pos, length));
        pos += length;
    }
    return characters;
}

std::string joined(const std::vector<std::string_view>& characters, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < characters.size(); ++i) {
        out += characters[i];
    }
    return out;
}

// The text with its zone brought to "+HHMM" (UTC when it has none) and its milliseconds
// dropped, at most 24 characters.
std::string iso8601WorkText(std::string_view text) {
    std::vector<std::string_view> characters = utf8Characters(text);
    size_t n = characters.size();
    bool endsInZ = n > 0 && characters[n - 1] == "Z";
    // "2024-03-05T10:20:30Z" has 20 characters and 24 with ".123" before the Z; the first 19 are
    // the date and time in both.
    if ((n == 20 || n == 24) && endsInZ) {
        return joined(characters, 0, 19) + "+0000";
    }
    // Removes the colon from the offset: in "2024-03-05T10:20:30+01:00" characters 19 to 21 give
    // "+01" and 23 to 24 give "00", so the result ends in "+0100". With milliseconds everything
    // after the seconds sits four places later.
    if ((n == 25 && characters[22] == ":") || (n == 29 && characters[26] == ":")) {
        return joined(characters, 0, 19) + joined(characters, n - 6, n - 3) +
               joined(characters, n - 2, n);
    }
    std::vector<std::string_view> work(
        characters.begin(), characters.begin() + static_cast<long>(std::min(n, size_t{24})));
    // Adds a UTC zone, which the cut to 24 characters drops again if the text already fills them.
    // A 19-character text without a zone gains "+0000"; one ending in "+0100" keeps its own
    // offset.
    for (std::string_view zero : {"+", "0", "0", "0", "0"}) {
        work.push_back(zero);
    }
    return joined(work, 0, 24);
}

std::optional<Date> readISO8601(const std::string& text) {
    // Without this check an empty text would reach the reader as a bare "+0000".
    if (text.empty()) {
        return std::nullopt;
    }
    return datetext::readDateTimeWithZone(iso8601WorkText(text));
}

} // namespace

const NRVCashierDateFormatter& NRVCashierDateFormatter::sharedInstance() {
    static const NRVCashierDateFormatter shared;
    return shared;
}

std::optional<Date> NRVCashierDateFormatter::dateForString(const std::optional<std::string>& text,
                                                           long type) const {
    if (!text) {
        return std::nullopt;
    }
    switch (type) {
    case NRVCashierDateTypeFullyQualified:
        return datetext::readFullyQualified(*text);
    case NRVCashierDateTypeDayOnly:
        return datetext::readDay(*text);
    case NRVCashierDateTypeISO8601:
        return readISO8601(*text);
    default:
        return std::nullopt;
    }
}

std::optional<std::string> NRVCashierDateFormatter::stringForDate(const std::optional<Date>& date,
                                                                  long type) const {
    if (!date) {
        return std::nullopt;
    }
    switch (type) {
    case NRVCashierDateTypeFullyQualified:
        return datetext::writeDateTime(*date, "+0000");
    case NRVCashierDateTypeDayOnly:
        return datetext::writeDay(*date);
    case NRVCashierDateTypeISO8601:
        return datetext::writeDateTime(*date, "Z");
    default:
        return std::nullopt;
    }
}

// floor rounds towards the past, also before the clock's epoch: six hours before it becomes 24
// hours before it, where truncation would give the epoch itself.
Date NRVCashierDateFormatter::dateAtMidnightWithGMT(Date date) {
    return Date(std::chrono::floor<std::chrono::days>(date));
}

} // namespace payment
