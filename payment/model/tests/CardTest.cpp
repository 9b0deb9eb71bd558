/*
 * Checks the payment card record: how keyed, swiped and reader cards are built, and what is
 * derived from their tracks. Most derived answers come from track 2, which holds the number, a
 * "=", the expiry as year then month and, for a keyed card, "MANUAL" with the CVV2. From it the
 * card builds components, which it keeps until track 2 changes. Further tests cover the Luhn
 * check, grouping, masking, expiry in several time zones, and the JSON and log forms.
 */
#include "payment/model/NRVJSCard.h"

#include "payment/model/tests/FixtureFile.h"
#include "payment/model/tests/RecordFixtureCase.h"
#include "payment/model/tests/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>

// Card numbers are compared with EXPECT_TRUE and cases are named, so that no failure message
// ever prints a card number.
namespace payment {
namespace {

const std::string kTestNumber = "4111111111111111";
// The bytes E2 97 8F are the UTF-8 form of one black circle. Twelve of them in groups of four
// stand for the hidden digits, followed by the last four in the clear.
const std::string kMaskedTestNumber = "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F "
                                      "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F "
                                      "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F 1111";

// An absent key becomes none, which lets a fixture case say that a component must be unset, as
// distinct from empty.
std::optional<std::string> optionalString(const Json& c, const char* key) {
    auto found = c.find(key);
    return found != c.end() ? std::optional<std::string>(found->get<std::string>()) : std::nullopt;
}

// Reads the fields in the time zone in force at the call, so a test must switch zones before
// building its dates.
Date localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0: December 2030 is year 130, month 11.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Leaves it to mktime to work out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST(Card, KeyedCardCarriesItsExpiryAndCVV2InTrack2) {
    auto card = NRVJSCard::cardWithCardNumber("4111 1111 1111 1111", "12", "30", "123");
    // The spaces of the typed number are dropped, and the expiry turns from month and year into
    // year and month: "12" and "30" give "=3012".
    EXPECT_TRUE(card->track2() == kTestNumber + "=3012MANUAL123");
    EXPECT_TRUE(card->passesLuhnCheck());
    EXPECT_TRUE(card->isManualEntry());
    EXPECT_TRUE(card->hasValidCVV2());
    EXPECT_FALSE(card->hasExpired());
    EXPECT_EQ(card->cardType(), NRVJSCardTypeCreditCard);
    auto components = card->cardComponents();
    ASSERT_TRUE(components);
    EXPECT_TRUE(components->cardnumberFormatted == "4111 1111 1111 1111");
    EXPECT_EQ(components->cardnumberFormattedMasked, kMaskedTestNumber);
    EXPECT_EQ(components->stringForKey(NRVJSCardComponentsKeyCardNumberFormattedMasked),
              kMaskedTestNumber);
    EXPECT_EQ(components->expYear, "30");
    EXPECT_EQ(components->expMonth, "12");
    EXPECT_TRUE(components->isValid);
    EXPECT_FALSE(card->track1());
    EXPECT_FALSE(card->schema());
}

TEST(Card, CVV2MustBeThreeOrFourDigits) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false}, {"", false},   {"12", false},  {"12345", false},
        {"12a", false},        {"123", true}, {"1234", true},
    };
    for (const auto& [cvv2, valid] : cases) {
        auto card = NRVJSCard::cardWithCardNumber(kTestNumber, "12", "30", cvv2);
        EXPECT_EQ(card->hasValidCVV2(), valid) << cvv2.value_or("(none)");
        // The card counts as manually entered even when the CVV2 is missing or malformed.
        EXPECT_TRUE(card->isManualEntry());
    }
}

TEST(Card, LuhnCheckWalksTheDigitsFromTheRight) {
    // Every second digit from the right is doubled. For 4111111111111111 that gives 8 + 7 x 2 + 8
    // x 1 = 30, a multiple of 10; with a 2 as the last digit but one the sum is 32 and fails. The
    // numbers of 15 and 11 digits would double the wrong digits if walked from the left. A letter
    // fails the check.
    const std::pair<const char*, bool> cases[] = {
        {"4111111111111111", true}, {"4111111111111121", false}, {"378282246310005", true},
        {"378282246310006", false}, {"41111111111111a1", false}, {"79927398713", true},
    };
    int index = 0;
    for (const auto& [number, passes] : cases) {
        auto card = NRVJSCard::cardWithCardNumber(number, "12", "30", std::nullopt);
        EXPECT_EQ(card->passesLuhnCheck(), passes) << "case " << index++;
    }
}

TEST(Card, NumbersGroupAndMaskByLength) {
    const Json cases = testing::fixtureJson("card", "number_components.json");
    for (const Json& c : cases) {
        const std::string name = c["name"].get<std::string>();
        const std::string number = c["number"].get<std::string>();
        auto components = NRVJSCard::cardNumberDictWithCardNumberString(number);
        auto expectedNumber = optionalString(c, "cardnumber");
        ASSERT_EQ(components.has_value(), expectedNumber.has_value()) << name;
        // The number travels as track 2, the second argument. The card type is checked even for
        // numbers that yield no components, so this comes before the early continue.
        auto card = NRVJSCard::cardWithTrack1("", number + "=3012", "", "");
        EXPECT_EQ(card->cardType(), c["type"].get<int>()) << name;
        if (!components) {
            continue;
        }
        EXPECT_TRUE(components->cardnumber == expectedNumber) << name;
        EXPECT_TRUE(components->cardnumberFormatted == optionalString(c, "formatted")) << name;
        EXPECT_EQ(components->cardnumberFormattedMasked, optionalString(c, "masked")) << name;
        EXPECT_TRUE(components->routingNumber == optionalString(c, "routing")) << name;
        EXPECT_TRUE(components->accountNumber == optionalString(c, "account")) << name;
    }
}

TEST(Card, GroupsForDisplayByIssuer) {
    // Spaces already typed are ignored and the digits grouped afresh: an Amex number as 4-6-5, the
    // other long ones here in fours. A number shorter than one group is left whole.
    const std::pair<const char*, const char*> cases[] = {
        {"4111111111111111", "4111 1111 1111 1111"},
        {"3782 8224 6310 005", "3782 822463 10005"},
        {"5500000000000004", "5500 0000 0000 0004"},
        {"123", "123"},
    };
    int index = 0;
    for (const auto& [number, grouped] : cases) {
        EXPECT_TRUE(NRVJSCard::formattedStringForTrack1(number) == grouped) << "case " << index++;
    }
    EXPECT_EQ(NRVJSCard::cardIssuerForTrack1("34"), NRVJSCardIssuerAmex);
    // The issuer is judged by the very first characters, so a leading space hides the Amex prefix.
    EXPECT_EQ(NRVJSCard::cardIssuerForTrack1(" 37"), NRVJSCardIssuerDefault);
}

TEST(Card, ShortNumberKeepsOnlyTheExpiry) {
    auto card = NRVJSCard::cardWithTrack1("", "1234567=3012", "", "");
    auto components = card->cardComponents();
    ASSERT_TRUE(components);
    EXPECT_FALSE(components->cardnumber);
    EXPECT_FALSE(components->cardnumberFormattedMasked);
    EXPECT_EQ(components->expYear, "30");
    EXPECT_EQ(components->expMonth, "12");
    // isValid speaks of the expiry, not the number: seven digits are too few for a card number,
    // yet "3012" is readable.
    EXPECT_TRUE(components->isValid);

    // With neither a usable number nor a readable expiry there are no components at all.
    EXPECT_FALSE(NRVJSCard::cardWithTrack1("", "1234567=1A12", "", "")->cardComponents());
}

TEST(Card, UnreadableExpiryIsNeverValid) {
    // The number is good in these cases, so components exist, but they are marked invalid. The
    // expiry must be four digits after a single "=", and one that cannot be read counts as
    // expired.
    const std::pair<const char*, const char*> cases[] = {
        {"year not two digits", "=1A12"},
        {"month not two digits", "=301A"},
        {"too short", "=301"},
        {"second separator", "=3012=1"},
        {"no separator", ""},
    };
    for (const auto& [name, tail] : cases) {
        auto card = NRVJSCard::cardWithTrack1("", kTestNumber + tail, "", "");
        auto components = card->cardComponents();
        ASSERT_TRUE(components) << name;
        EXPECT_FALSE(components->isValid) << name;
        EXPECT_TRUE(card->hasExpired()) << name;
    }
    // A card with no tracks counts as expired too.
    EXPECT_TRUE(NRVJSCard().hasExpired());
}

struct ExpiryCase {
    const char* name;
    const char* month;
    const char* year;
    Date now;
    bool expired;
};

// Each zone's own midnights: the rule is in the device's time zone whatever that is.
TEST(Card, ValidThroughTheLastDayOfTheExpiryMonth) {
    for (const char* zone : testing::kTestTimeZones) {
        // Must come before the cases: localTime turns their dates into moments in the zone set
        // here, and the expiry rule has to see the same zone.
        testing::ScopedTimeZone scoped(zone);
        // A card lasts until the first moment of the following month, so 02/28 is still good on 29
        // February 2028. Months 00 and 13 and a missing year count as expired. So does an end
        // before 2012, even with the clock at 2000: 11/11 ends as December 2011 begins and is
        // refused, while 12/11 ends as 2012 begins and passes.
        const ExpiryCase cases[] = {
            {"first moment of the last day", "12", "30", localTime(2030, 12, 31, 0, 0, 0), false},
            {"last second of the month", "12", "30", localTime(2030, 12, 31, 23, 59, 59), false},
            {"following month begins", "12", "30", localTime(2031, 1, 1, 0, 0, 0), true},
            {"leap day", "02", "28", localTime(2028, 2, 29, 12, 0, 0), false},
            {"after the leap day", "02", "28", localTime(2028, 3, 1, 0, 0, 0), true},
            {"month 00", "00", "30", localTime(2026, 1, 1, 0, 0, 0), true},
            {"month 13", "13", "30", localTime(2026, 1, 1, 0, 0, 0), true},
            {"no year", "12", "", localTime(2026, 1, 1, 0, 0, 0), true},
            {"before 2012", "11", "11", localTime(2000, 1, 1, 0, 0, 0), true},
            {"December 2011 ends in 2012", "12", "11", localTime(2011, 12, 15, 0, 0, 0), false},
        };
        for (const ExpiryCase& c : cases) {
            EXPECT_EQ(NRVJSCard::hasExpiredWithMonth(c.month, c.year, c.now), c.expired)
                << zone << ": " << c.name;
        }
    }
}

TEST(Card, ReaderCardTrustsTheReaderWithItsMaskedNumber) {
    ZUDReaderManagerCardDict dict;
    dict.data = platform::Bytes{0x01, 0x02, 0xFE};
    // The year comes before the month here, the reverse of the order cardWithCardNumber takes.
    dict.infoDict = ZUDReaderManagerCardDict::InfoDict{"411111******1111", "A. Holder", "30", "12"};
    auto card = NRVJSCard::cardWithDatecsCardInfo(dict);
    ASSERT_TRUE(card);
    // The masked digits cannot be summed, so the check passes on the reader's word.
    EXPECT_TRUE(card->passesLuhnCheck());
    EXPECT_FALSE(card->isManualEntry());
    EXPECT_FALSE(card->hasExpired());
    EXPECT_EQ(card->cardType(), NRVJSCardTypeCreditCard);
    EXPECT_EQ(card->schema(), "datecs");
    // The packet is the encrypted data in Base64: 01 02 FE splits into the six-bit values 0, 16,
    // 11 and 62, which are "A", "Q", "L" and "+".
    EXPECT_EQ(card->base64packet(), "AQL+");
    auto components = card->cardComponents();
    ASSERT_TRUE(components);
    // The reader leaves the first six digits visible, but the card masks them as well and shows
    // the last four.
    EXPECT_EQ(components->cardnumberFormattedMasked, kMaskedTestNumber);
    EXPECT_EQ(components->stringForKey(NRVJSCardComponentsKeyCardHolder), "A. Holder");
    EXPECT_EQ(components->encryptedData, dict.data);

    // Both the encrypted data and the card information are required, and an empty expiry month is
    // refused like a missing part.
    ZUDReaderManagerCardDict withoutInfo;
    withoutInfo.data = dict.data;
    EXPECT_FALSE(NRVJSCard::cardWithDatecsCardInfo(withoutInfo));
    ZUDReaderManagerCardDict withoutData;
    withoutData.infoDict = dict.infoDict;
    EXPECT_FALSE(NRVJSCard::cardWithDatecsCardInfo(withoutData));
    dict.infoDict->expMonth = "";
    EXPECT_FALSE(NRVJSCard::cardWithDatecsCardInfo(dict));
}

TEST(Card, OnlyADifferentTrack2DropsTheComponents) {
    auto card = NRVJSCard::cardWithCardNumber(kTestNumber, "12", "30", "123");
    NRVJSCardComponents marked;
    // Track 2 carries no holder's name, so this one serves as a marker: it lasts as long as these
    // components are kept and is gone once they are rebuilt.
    marked.cardHolder = "kept";
    card->setCardComponentDict(marked);
    // The same text the keyed card already has, so setting it must not discard the components.
    card->setTrack2(kTestNumber + "=3012MANUAL123");
    EXPECT_EQ(card->cardComponents()->cardHolder, "kept");
    card->setTrack2("5500000000000004=3012MANUAL");
    auto rebuilt = card->cardComponents();
    ASSERT_TRUE(rebuilt);
    EXPECT_FALSE(rebuilt->cardHolder);
    EXPECT_TRUE(rebuilt->cardnumberFormattedMasked->ends_with(" 0004"));
}

TEST(Card, JsonFormHasSixStringKeys) {
    const Json empty = NRVJSCard().proxyForJson();
    // Unset fields are written as empty texts, so the six keys are present even for an empty card.
    EXPECT_EQ(empty, Json::parse(R"({"track1":"","track2":"","track3":"","descriptor":"",
                                     "schema":"","base_64_packet":""})"));

    const Json fields = testing::fixtureJson("card", "all_fields.json");
    auto card = NRVJSCard::initWithJson(fields);
    ASSERT_TRUE(card);
    // An empty text reads back as unset, which makes reading and then writing give the same JSON.
    EXPECT_FALSE(card->track3());
    EXPECT_EQ(card->descriptor(), "swipe");
    EXPECT_TRUE(card->proxyForJson() == fields);
    EXPECT_TRUE(card->passesLuhnCheck());
    EXPECT_FALSE(card->isManualEntry());

    // A missing key is refused, although an empty text under it is allowed.
    EXPECT_FALSE(NRVJSCard::initWithJson(testing::fixtureJson("card", "missing_schema.json")));
}

// The back end needs a keyed card's CVV2, so the wire form keeps it; logs never see it.
TEST(Card, DescriptionShowsOnlyTheMaskedNumber) {
    auto keyed = NRVJSCard::cardWithCardNumber(kTestNumber, "12", "30", "987");
    EXPECT_TRUE(keyed->proxyForJson()["track2"] == kTestNumber + "=3012MANUAL987");
    const std::string text = keyed->description();
    // The number, the CVV2 and the "MANUAL" marker are searched for separately, so a part of track
    // 2 showing up in the description fails as surely as the whole.
    EXPECT_EQ(text.find(kTestNumber), std::string::npos);
    EXPECT_EQ(text.find("987"), std::string::npos);
    EXPECT_EQ(text.find("MANUAL"), std::string::npos);
    EXPECT_NE(text.find(kMaskedTestNumber), std::string::npos);
    EXPECT_NE(text.find("passesLuhnCheck : YES"), std::string::npos);
    EXPECT_NE(text.find("<NRVJSCard>"), std::string::npos);

    auto swiped = NRVJSCard::initWithJson(testing::fixtureJson("card", "all_fields.json"));
    ASSERT_TRUE(swiped);
    EXPECT_EQ(swiped->description().find("HOLDER"), std::string::npos);
    // The masked form ends in four 1s, so a run of ten can come only from the unmasked number.
    EXPECT_EQ(swiped->description().find("1111111111"), std::string::npos);
}

TEST(Card, CharactersOfAText) {
    // An empty text gives none rather than an empty list.
    EXPECT_FALSE(NRVJSCard::charArrayFromString(""));
    const std::vector<std::string> expected = {"a", "\xE2\x97\x8F", "1"};
    // The literal is split because a hex escape takes in all the hex digits after it: the "1"
    // would otherwise become part of \x8F. The three bytes of the circle count as one character.
    EXPECT_EQ(NRVJSCard::charArrayFromString("a\xE2\x97\x8F"
                                             "1"),
              expected);
    // A cut-off sequence stays one character and is never read past.
    EXPECT_EQ(NRVJSCard::charArrayFromString("\xE2\x97"), std::vector<std::string>{"\xE2\x97"});
}

TEST(Card, ReaderCardWritesItsSchemaAndPacket) {
    // The class goes with the fixture so that the shared round-trip helper can work on the card
    // like any other record.
    testing::expectFixtureRoundTrip("card",
                                    {"written_reader_card_fields.json", NRVJSCard::recordClass()});
}

} // namespace
} // namespace payment
