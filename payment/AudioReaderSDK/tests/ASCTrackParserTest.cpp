/*
 * Runs a table of magnetic stripe tracks through the card parser and compares the resulting field
 * map with the expected one. Either track may be absent or empty, and when both are given the
 * fields of track 2 replace those of track 1. One malformed track voids the whole result, even if
 * the other is good. Most expected maps are derived from a single base map with small edits, so a
 * change to the base reaches many cases.
 */
#include "payment/AudioReaderSDK/ASCTrackParser.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

// A track holding no value and one holding an empty string both count as absent. No value in
// expected means the parser must return nothing at all, rather than an empty map.
struct TrackCase {
    const char* name;
    std::optional<std::string> track1;
    std::optional<std::string> track2;
    std::optional<ASCCardFields> expected;
};

const ASCCardFields trackOneFields{
    {"accountNumber", "4111111111111111"},
    {"cardholderName", "DOE/JOHN"},
    {"lastName", "Doe"},
    {"firstName", "John"},
    {"expirationYear", "2025"},
    {"expirationMonth", "12"},
    {"serviceCode", "101"},
    {"discretionaryData", "123456"},
};

// Takes the map by value, so the shared base stays unchanged; existing keys are overwritten and
// new ones added.
ASCCardFields with(ASCCardFields fields, const ASCCardFields& changes) {
    for (const auto& [key, value] : changes) {
        fields[key] = value;
    }
    return fields;
}

// Removes keys altogether, because the parser leaves a missing field out instead of storing it
// empty.
ASCCardFields without(ASCCardFields fields, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        fields.erase(key);
    }
    return fields;
}

// After the second ^ come the expiry 2512 (year 25, month 12), the service code 101, then 123456
// as discretionary data up to the end sentinel.
const std::string track1 = "%B4111111111111111^DOE/JOHN^2512101123456?";
// The expiry 8001 reads as 1980 and month 1, without the leading zero: two-digit years from 80
// belong to the 1900s, while 79 gives 2079. Service code 201 is followed directly by the sentinel,
// so there is no discretionary data.
const std::string track2 = ";4111111111111111=8001201?";

// The accepted cases come first, then the rejected ones. A third ^ in place of the expiry means it
// is absent, and the service code follows at once. Names are split at the slash and recapitalised,
// but "D/" is too short to split. In ";4111=80011?" only "1?" is left after the expiry 8001, too
// little for a three-digit service code, so it is rejected; a lone "?" there is accepted as the
// end of the track.
const TrackCase cases[] = {
    {"track 1 alone", track1, std::nullopt, trackOneFields},
    {"track 2 alone", std::nullopt, track2,
     ASCCardFields{{"accountNumber", "4111111111111111"},
                   {"expirationYear", "1980"},
                   {"expirationMonth", "1"},
                   {"serviceCode", "201"}}},
    {"year 79", "%B4111111111111111^DOE/JOHN^7901101123456?", std::nullopt,
     with(trackOneFields, {{"expirationYear", "2079"}, {"expirationMonth", "1"}})},
    {"format code *", "%*4111111111111111^DOE/JOHN^2512101123456?", "", trackOneFields},
    {"blanks in the number and around the name",
     "%B4111 1111 1111 1111^  SMITH/JOHN A ^2512101123456?", std::nullopt,
     with(trackOneFields,
          {{"cardholderName", "SMITH/JOHN A"}, {"lastName", "Smith"}, {"firstName", "John A"}})},
    {"name of 2 characters", "%B4111111111111111^D/^2512101123456?", std::nullopt,
     with(without(trackOneFields, {"lastName", "firstName"}), {{"cardholderName", "D/"}})},
    {"name without /", "%B4111111111111111^DOE JOHN^2512101123456?", std::nullopt,
     with(without(trackOneFields, {"lastName", "firstName"}), {{"cardholderName", "DOE JOHN"}})},
    {"no expiry", "%B4111111111111111^DOE/JOHN^^101123456?", std::nullopt,
     without(trackOneFields, {"expirationYear", "expirationMonth"})},
    {"both tracks: track 2 has no discretionary data to replace",
     "%B5500000000000004^DOE/JOHN^2512101123456?", track2,
     with(trackOneFields, {{"accountNumber", "4111111111111111"},
                           {"expirationYear", "1980"},
                           {"expirationMonth", "1"},
                           {"serviceCode", "201"}})},
    {"only the end sentinel after the expiry", "%B41^DOE/JOHN^2512?", std::nullopt,
     ASCCardFields{{"accountNumber", "41"},
                   {"cardholderName", "DOE/JOHN"},
                   {"lastName", "Doe"},
                   {"firstName", "John"},
                   {"expirationYear", "2025"},
                   {"expirationMonth", "12"}}},
    {"both absent", std::nullopt, "", std::nullopt},
    {"track 2 without =", track1, ";4111111111111111?", std::nullopt},
    {"track 1 of only %", "%", std::nullopt, std::nullopt},
    {"wrong format code", "%A4111111111111111^DOE/JOHN^2512101123456?", std::nullopt, std::nullopt},
    {"wrong track 2 sentinel", std::nullopt, "%4111111111111111=8001201?", std::nullopt},
    {"track 1 with one ^", "%B4111111111111111^DOE/JOHN", std::nullopt, std::nullopt},
    {"track 2 without end sentinel", std::nullopt, ";4111111111111111=8001201", std::nullopt},
    {"track ends after the separator", std::nullopt, ";4111111111111111=", std::nullopt},
    {"track ends inside the expiry", std::nullopt, ";4111=80", std::nullopt},
    {"service code past the end", std::nullopt, ";4111=80011?", std::nullopt},
    {"separator before the number", std::nullopt, "=", std::nullopt},
};

TEST(ASCTrackParser, TracksGiveTheirFieldsAndMalformedOnesGiveNothing) {
    for (const auto& c : cases) {
        EXPECT_EQ(PREFIX_msProcessFinancialCard(c.track1, c.track2), c.expected) << c.name;
    }
}

TEST(ASCTrackParser, WipingLeavesNoFields) {
    auto fields = PREFIX_msProcessFinancialCard(track1, track2);
    ASSERT_TRUE(fields.has_value());
    // The fields hold card data, so wiping has to leave the map itself empty, not just its values
    // blank.
    wipeCardFields(*fields);
    EXPECT_TRUE(fields->empty());
}

} // namespace
} // namespace payment
