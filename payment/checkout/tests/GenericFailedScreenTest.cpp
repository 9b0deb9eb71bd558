#include "payment/checkout/KLVGenericFailedScreen.h"

#include "payment/model/KLVJSSignupDirective.h"

#include <gtest/gtest.h>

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
        ASSERT_NE(screen->suppInfoDict(), nullptr);
        EXPECT_EQ((*screen->suppInfoDict())["image_name"], c.image);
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
    EXPECT_EQ(screen->proxyForJson()["supp_info"]["image_name"], "payment-unknown");
}

} // namespace
} // namespace payment
