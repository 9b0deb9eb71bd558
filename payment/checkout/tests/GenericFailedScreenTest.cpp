/*
 * Checks the screen shown when a payment fails or its outcome is unknown, which is built locally
 * from a numeric kind instead of coming from the back end. The first two tests walk one table of
 * kinds and expected texts, once against the JSON and once against the screen object read from it.
 * The remaining tests pin the form without a kind, the exact set of JSON keys, and how the two
 * message parts are joined.
 */
#include "payment/checkout/KLVGenericFailedScreen.h"

#include "payment/model/KLVJSSignupDirective.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace payment {
namespace {

struct FailedScreenCase {
    long kind;
    const char* image;
    const char* title;
    const char* notCharged;
    const char* declined;
};

// Kind 1 is the one row that says the card was not charged. Kind 7 expects the same texts as kind
// 0, so a kind without a text of its own must fall back to the cautious wording and not promise
// that no money moved.
const FailedScreenCase kCases[] = {
    {1, "payment-warning", "Payment failed", "The card has not been charged.",
     "The payment could not be completed."},
    {0, "payment-unknown", "Payment status unknown",
     "Please check the transaction history before charging the card again.",
     "The outcome of this payment could not be confirmed."},
    {7, "payment-unknown", "Payment status unknown",
     "Please check the transaction history before charging the card again.",
     "The outcome of this payment could not be confirmed."},
};

TEST(GenericFailedScreen, TheJsonOfEachKindIsTheTableOfTheScreen) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.kind);
        const Json expected = {
            {"ref", "failed_transaction_screen"},
            {"type", "tx_failed"},
            {"supp_info",
             {{"message_text_1", c.notCharged},
              {"message_text_2", c.declined},
              {"bundled_image_name", c.image}}},
            {"title", c.title},
            {"buttons", Json::array({{{"directive", {{"action", "dismiss"}}},
                                      {"name", "OK"},
                                      {"prominent", true},
                                      {"ref", "dismiss_button"}}})},
        };
        EXPECT_EQ(genericFailedScreenJsonForType(c.kind), expected);
    }
}

TEST(GenericFailedScreen, ReadsAsAFailedScreenThatTheFailedScreenUnderstands) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.kind);
        auto screen = genericFailedScreenForType(c.kind);
        // Stops the test here on null, since the lines below dereference the screen.
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->type(), KLVSignupScreenType::TxFailed);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(screen->bundledImageName(), c.image);
        EXPECT_EQ(screen->messageUpper(), c.notCharged);
        EXPECT_EQ(screen->messageLower(), c.declined);
        // The upper message comes first, then a line break, then the lower one. For kind 1 that
        // gives "The card has not been charged.", a new line, and "The payment could not be
        // completed."
        EXPECT_EQ(screen->concatenatedMessages(), std::string(c.notCharged) + "\n" + c.declined);
        auto dismiss = screen->failedDismissButton();
        ASSERT_NE(dismiss, nullptr);
        EXPECT_TRUE(dismiss->prominent());
        EXPECT_EQ(dismiss->ref(), "dismiss_button");
        ASSERT_NE(dismiss->directive(), nullptr);
        EXPECT_EQ(dismiss->directive()->action(), "dismiss");
    }
}

TEST(GenericFailedScreen, TheJsonFormIsWhatTheScreenWritesBack) {
    auto screen = genericFailedScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ref(), "failed_transaction_screen");
    EXPECT_EQ(screen->proxyForJson()["ref"], "failed_transaction_screen");
    EXPECT_EQ(screen->proxyForJson()["type"], "tx_failed");
    // The form without a kind is expected to carry the same image as kind 0, the unknown outcome.
    EXPECT_EQ(screen->proxyForJson()["supp_info"]["bundled_image_name"], "payment-unknown");
}

// Read by the same keys as a failed screen from the back end, and nothing else.
TEST(GenericFailedScreen, TheJsonHasTheKeysOfAFailedScreen) {
    const Json json = genericFailedScreenJsonForType(1);
    // Gathers the keys in a set, so order does not matter but an extra key fails the comparison
    // just as a missing one does.
    auto keysOf = [](const Json& object) {
        std::set<std::string> keys;
        for (const auto& entry : object.items()) {
            keys.insert(entry.key());
        }
        return keys;
    };
    EXPECT_EQ(keysOf(json),
              (std::set<std::string>{"ref", "type", "supp_info", "title", "buttons"}));
    EXPECT_EQ(keysOf(json["supp_info"]),
              (std::set<std::string>{"message_text_1", "message_text_2", "bundled_image_name"}));
    ASSERT_EQ(json["buttons"].size(), 1u);
    // The name is compared with buttonTitleForType(1), while the table test expects the literal
    // "OK"; together they tie the two for kind 1.
    EXPECT_EQ(json["buttons"][0], (Json{{"directive", {{"action", "dismiss"}}},
                                        {"name", buttonTitleForType(1)},
                                        {"prominent", true},
                                        {"ref", "dismiss_button"}}));
}

TEST(GenericFailedScreen, ConcatenatedMessagesLeaveOutEmptyParts) {
    struct Case {
        Json supp;
        std::optional<std::string> joined;
    };
    // A missing part and an empty one count the same. With one part left there is no line break,
    // and with none left the answer is no value, not an empty text.
    const Case cases[] = {
        {{{"message_text_2", "Lower"}}, "Lower"},
        {{{"message_text_1", "Upper"}, {"message_text_2", ""}}, "Upper"},
        {{{"message_text_1", ""}}, std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.supp.dump());
        const Json json = {{"ref", "s"}, {"type", "tx_failed"}, {"supp_info", c.supp}};
        auto screen =
            std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->concatenatedMessages(), c.joined);
    }
}

} // namespace
} // namespace payment
