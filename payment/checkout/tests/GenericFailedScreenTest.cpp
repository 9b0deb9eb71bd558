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
};

TEST(GenericFailedScreen, ReadsAsAFailedScreenWithOneProminentDismissButton) {
    const FailedScreenCase cases[] = {
        {1, "payment-warning", "Payment failed"},
        {0, "payment-unknown", "Payment status unknown"},
        {7, "payment-unknown", "Payment status unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto screen = genericFailedScreenForType(c.kind);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->ref(), "failed_transaction_screen");
        EXPECT_EQ(screen->typeInternalString(), "tx_failed");
        EXPECT_EQ(screen->type(), KLVSignupScreenType::TxFailed);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(screen->bundledImageName(), c.image);
        EXPECT_FALSE(screen->messageUpper().value_or("").empty()) << "the not-charged text";
        EXPECT_FALSE(screen->messageLower().value_or("").empty()) << "the declined text";
        const auto buttons = screen->buttons();
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_TRUE(buttons[0]->prominent());
        EXPECT_EQ(buttons[0]->ref(), "dismiss_button");
        EXPECT_EQ(screen->failedDismissButton(), buttons[0])
            << "a failed screen finds its dismiss button by ref";
        ASSERT_NE(buttons[0]->directive(), nullptr);
        EXPECT_EQ(buttons[0]->directive()->action(), "dismiss");
    }
}

TEST(GenericFailedScreen, TheJsonFormIsWhatTheScreenWritesBack) {
    auto screen = genericFailedScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ref(), "failed_transaction_screen");
    EXPECT_EQ(screen->proxyForJson()["ref"], "failed_transaction_screen");
    EXPECT_EQ(screen->proxyForJson()["type"], "tx_failed");
    EXPECT_EQ(screen->proxyForJson()["supp_info"]["bundled_image_name"], "payment-unknown");
}

// Read by the same keys as a failed screen from the back end, and nothing else.
TEST(GenericFailedScreen, TheJsonHasTheKeysOfAFailedScreen) {
    const Json json = genericFailedScreenJsonForType(1);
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
    EXPECT_EQ(json["buttons"][0], (Json{{"directive", {{"action", "dismiss"}}},
                                        {"name", "OK"},
                                        {"prominent", true},
                                        {"ref", "dismiss_button"}}));
}

} // namespace
} // namespace payment
