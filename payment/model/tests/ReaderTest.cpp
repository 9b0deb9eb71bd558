/*
 * Checks how a card reader's entry is read and how a card number leads to a card scheme, a
 * notification and the API used for charging. The reader tries its schemes' expressions on the
 * number, and the API choice builds on the scheme found. Most reader tests share one fixture with
 * five schemes and refer to them by index, so the order in that fixture matters. The last tests
 * cover checkout preferences, their reader mask and their equality.
 */
#include "payment/model/KLVCheckoutPreference.h"
#include "payment/model/KLVJSCheckoutReader.h"
#include "payment/model/RecordArray.h"

#include "payment/model/tests/FixtureFile.h"

#include "platform/ui/MainScreen.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

std::shared_ptr<KLVJSCheckoutReader> readerWithSchemes() {
    return KLVJSCheckoutReader::initWithJson(
        testing::fixtureJson("readers", "reader_with_schemes.json"));
}

// Tells a missing notification from one that has no title, so a failed comparison shows which it
// was.
std::string titleOf(const KLVJSSignupNotificationPtr& notification) {
    return notification ? notification->title().value_or("(untitled)") : "(none)";
}

TEST(Reader, EntryNeedsAnApiUnlessItsFirmwareHasNone) {
    const Json cases = testing::fixtureJson("readers", "reader_entries.json");
    for (const Json& c : cases) {
        const std::string name = c["name"].get<std::string>();
        auto reader = KLVJSCheckoutReader::initWithJson(c["json"]);
        // A null apiType in the fixture marks an entry that must be refused.
        ASSERT_EQ(reader != nullptr, !c["apiType"].is_null()) << name;
        if (reader) {
            EXPECT_EQ(reader->apiType(), c["apiType"].get<int>()) << name;
        }
    }
}

TEST(Reader, ReadsItsEntry) {
    auto reader = readerWithSchemes();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->firmwareDescription(), "air");
    EXPECT_EQ(reader->buttonText(), "Pay");
    // Versions are kept as JSON numbers, so whole and fractional ones can stand side by side.
    EXPECT_EQ(reader->firmwareVersions(), (std::vector<Json>{3, 4.5}));
    ASSERT_EQ(reader->cardSchemes().size(), 5u);
    EXPECT_EQ(titleOf(reader->unmatchedNotifcation()), "Unknown card");
}

struct SchemeCase {
    const char* name;
    std::optional<std::string> number;
    int schemeIndex; // -1: no scheme
    const char* notification;
};

// The caller's place starts with "(caller's)" to show when it is left alone.
TEST(Reader, PicksTheSchemeWhoseExpressionMatchesOnce) {
    auto reader = readerWithSchemes();
    ASSERT_TRUE(reader);
    const auto schemes = reader->cardSchemes();
    // For 4111111111111111 the scheme at 0 matches more than once and is passed over for the one
    // at 1. A number that no scheme matches gets the reader's own "Unknown card", whereas an empty
    // or missing number leaves the caller's notification alone.
    const SchemeCase cases[] = {
        {"first matches many times, second once", "4111111111111111", 1, "visa"},
        {"match without notification keeps the place", "5500000000000004", 3, "(caller's)"},
        {"broken and missing expressions never match", "6011000000000004", -1, "Unknown card"},
        {"empty number", "", -1, "(caller's)"},
        {"no number", std::nullopt, -1, "(caller's)"},
    };
    for (const SchemeCase& c : cases) {
        auto place = std::make_shared<KLVJSSignupNotification>();
        place->setTitle("(caller's)");
        // Only this pointer is handed over, so the reader can replace what it points to or leave
        // it as it is.
        KLVJSSignupNotificationPtr notification = place;
        auto scheme = reader->schemeForCardNumber(c.number, &notification);
        EXPECT_EQ(scheme, c.schemeIndex < 0 ? nullptr : schemes[c.schemeIndex]) << c.name;
        EXPECT_EQ(titleOf(notification), c.notification) << c.name;
        // The place for the notification is optional, and leaving it out must not change which
        // scheme is found.
        EXPECT_EQ(reader->schemeForCardNumber(c.number), scheme) << c.name;
    }
}

TEST(Reader, WithoutSchemesNothingMatchesAndThePlaceIsKept) {
    auto reader =
        KLVJSCheckoutReader::initWithJson(Json::parse(R"({"description": "air", "api": "txgw",
                        "notification_unmatched_card": {"title": "Unknown card"}})"));
    ASSERT_TRUE(reader);
    KLVJSSignupNotificationPtr notification;
    // The entry does have a notification for unmatched cards, but without any schemes it is not
    // handed out, so the pointer stays null.
    EXPECT_FALSE(reader->schemeForCardNumber("4111111111111111", &notification));
    EXPECT_FALSE(notification);
}

TEST(Reader, CardIsChargedThroughItsSchemesApiFirst) {
    auto reader = readerWithSchemes();
    ASSERT_TRUE(reader);
    auto visa = NRVJSCard::cardWithCardNumber("4111111111111111", "12", "30", std::nullopt);
    auto master = NRVJSCard::cardWithCardNumber("5500000000000004", "12", "30", std::nullopt);
    auto other = NRVJSCard::cardWithCardNumber("6011000000000004", "12", "30", std::nullopt);
    EXPECT_EQ(reader->schemeForCard(visa.get()), reader->cardSchemes()[1]);
    // The scheme's own API goes first: this card matches the scheme at 1, which carries TxGwEcom.
    // The card without a scheme and the null card below both get TxGw.
    EXPECT_EQ(reader->apiTypeForCard(visa.get()), KLVCheckoutApiTypeTxGwEcom);
    EXPECT_EQ(reader->apiTypeForCard(master.get()), KLVCheckoutApiTypeTxGw);
    EXPECT_EQ(reader->apiTypeForCard(other.get()), KLVCheckoutApiTypeTxGw);
    EXPECT_EQ(reader->apiTypeForCard(nullptr), KLVCheckoutApiTypeTxGw);
}

TEST(Reader, SchemeFlagsAndTypes) {
    // Sets a known screen before any icon address is read; the end of the test replaces it with a
    // default profile.
    platform::ui::setMainScreen(platform::ui::DeviceProfile::phone568());
    auto schemes = readerWithSchemes()->cardSchemes();
    EXPECT_FALSE(schemes[0]->isBlocked());
    EXPECT_TRUE(schemes[1]->isBlocked());
    EXPECT_FALSE(schemes[3]->isBlocked());
    EXPECT_EQ(schemes[0]->signatureScreenType(), KLVSignatureScreenTypeStandard);
    EXPECT_EQ(schemes[1]->signatureScreenType(), KLVSignatureScreenTypeElv);
    EXPECT_EQ(schemes[3]->signatureScreenType(), KLVSignatureScreenTypeElvLong);
    EXPECT_EQ(schemes[0]->apiType(), KLVCheckoutApiTypeNone);
    EXPECT_EQ(schemes[1]->apiType(), KLVCheckoutApiTypeTxGwEcom);
    EXPECT_EQ(schemes[1]->disclaimerIconURLString(), "https://cdn.example/visa.png");
    EXPECT_FALSE(schemes[0]->disclaimerIconURLString());
    // The schemes at 2 and 4 give no expression, which is why neither can match a number in the
    // tests above.
    EXPECT_FALSE(schemes[2]->regex());
    EXPECT_FALSE(schemes[4]->regex());

    // A new expression text is compiled afresh.
    schemes[2]->setRegexString("^6011");
    ASSERT_TRUE(schemes[2]->regex());
    EXPECT_EQ(schemes[2]->regex()->pattern(), "^6011");
    platform::ui::setMainScreen(platform::ui::DeviceProfile{});
}

TEST(Preference, KeywordsGiveTheReaderMask) {
    const Json cases = testing::fixtureJson("readers", "preferences.json");
    for (const Json& c : cases) {
        const std::string name = c["name"].get<std::string>();
        auto preference = KLVCheckoutPreference::initWithJson(c["json"]);
        // A null mask in the fixture marks a preference that must be refused.
        ASSERT_EQ(preference != nullptr, !c["mask"].is_null()) << name;
        if (preference) {
            EXPECT_EQ(preference->readerMask(), c["mask"].get<long>()) << name;
            EXPECT_EQ(preference->supportsTerminalSetup(), c["terminal"].get<bool>()) << name;
        }
    }
    // The merchant settings keep the readable preferences.
    Json list = Json::array();
    for (const Json& c : cases) {
        list.push_back(c["json"]);
    }
    // Refused preferences drop out one by one without emptying the list, so five of the fixture's
    // cases remain.
    EXPECT_EQ(arrayWithJson<KLVCheckoutPreference>(&list).size(), 5u);
}

TEST(Preference, EqualByIdentifierOnly) {
    auto read = [](const char* text) {
        return KLVCheckoutPreference::initWithJson(Json::parse(text));
    };
    auto one = read(R"({"title": "A", "id": 3})");
    // The title differs and the id is written as 3.0, yet it equals the first: only the
    // identifier's numeric value counts.
    auto sameId = read(R"({"title": "B", "id": 3.0})");
    auto other = read(R"({"title": "A", "id": 4})");
    auto unset = read(R"({"title": "A", "id": -1})");
    ASSERT_TRUE(one && sameId && other && unset);
    EXPECT_TRUE(one->isEqual(sameId.get()));
    // Equal preferences must have equal hashes, or a hashed collection would treat them as two.
    EXPECT_EQ(one->hash(), sameId->hash());
    EXPECT_FALSE(one->isEqual(other.get()));
    EXPECT_FALSE(one->isEqual(nullptr));
    EXPECT_FALSE(unset->identifier());
    // An id of -1 reads as no identifier, and without one a preference equals nothing, not even
    // itself.
    EXPECT_FALSE(unset->isEqual(unset.get()));
    EXPECT_FALSE(one->isEqual(unset.get()));
}

} // namespace
} // namespace payment
