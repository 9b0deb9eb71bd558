// The checkout's step controller in a real window: the failed screen's button opens the
// signature screen (modal on a phone, pushed on a tablet), the gateway's next screen takes its
// place, and the signature's own buttons reach the direction handler, all through the X server.
#include "payment/dialogs/tests/PaymentStepFixture.h"
#include "payment/screens/KLVPaymentFailedVC.h"
#include "payment/screens/ZUDSignatureVC.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/NavigationBar.h"

namespace payment::test {
namespace {

namespace ui = platform::ui;
using Call = RecordingDirectionInstaller::Call;

class PaymentStepWindowTest : public PaymentStepFixture<platform::hosttest::KitWindow> {
protected:
    void SetUp() override {
        PaymentStepFixture::SetUp();
        platform::FakeWebView::install();
    }

    // A failed screen whose button opens the signature screen, the signature screen, and the
    // receipt screen the gateway sends afterwards.
    void startAtFailedScreen() {
        Json failed =
            screenJson("failed", "tx_failed",
                       Json::array({directiveButton("dismiss_button", {{"action", "open_screen"},
                                                                       {"screen_ref", "Sign"}})}));
        Json signature = screenJson("sign", "signature");
        signature["supp_info"] = {{"signature_screen_type", "signature"},
                                  {"card_number", "**** **** **** 4242"},
                                  {"cardholder_name", "A. Customer"},
                                  {"to_business", "Corner Shop"},
                                  {"legal_text", "I agree to pay the above total."}};
        start(Json::array({failed, signature}));
        auto shown = std::dynamic_pointer_cast<KLVPaymentFailedVC>(top());
        ASSERT_TRUE(shown);
        ASSERT_TRUE(host.click(shown->dismissButton()));
        host.advance(std::chrono::seconds(1));
    }

    // A stroke on the pad through the pointer, at pad points.
    void sign(ZUDSignatureVC& vc, const std::vector<ui::Point>& points) {
        auto& pad = vc.signatureRecordingView();
        auto at = [&](ui::Point p) {
            return pad.convert(p, nullptr);
        };
        EXPECT_TRUE(host.input().press(at(points.front())));
        host.settle();
        for (size_t i = 1; i < points.size(); ++i) {
            host.advance(std::chrono::milliseconds(250));
            EXPECT_TRUE(host.moveTo(at(points[i])));
        }
        host.advance(std::chrono::milliseconds(250));
        EXPECT_TRUE(host.release());
        host.settle();
    }

    bool insertReceipt() {
        bool inserted = step->insertScreensFromJSONArray(
            Json::array({screenJson("thanks", "generic_table")}), "thanks");
        host.advance(std::chrono::seconds(1));
        return inserted;
    }
};

TEST_F(PaymentStepWindowTest, OnAPhoneTheSignatureIsModalAndTheNextScreenDismissesItFirst) {
    startAtFailedScreen();
    auto signature = std::dynamic_pointer_cast<ZUDSignatureVC>(nav().presentedViewController());
    ASSERT_TRUE(signature);
    EXPECT_TRUE(step->lastControllerWasPresentedModally());
    EXPECT_EQ(nav().viewControllers().size(), 1u);

    ASSERT_TRUE(insertReceipt());
    EXPECT_FALSE(nav().presentedViewController());
    EXPECT_FALSE(step->lastControllerWasPresentedModally());
    EXPECT_EQ(top()->title(), "thanks");
    EXPECT_EQ(nav().viewControllers().size(), 2u);
}

TEST_F(PaymentStepWindowTest, OnATabletTheSignatureIsPushedAndItsButtonsDirectTheTransaction) {
    platform::Device::current().setScreenSize(768, 1024);
    startAtFailedScreen();
    auto signature = std::dynamic_pointer_cast<ZUDSignatureVC>(top());
    ASSERT_TRUE(signature);
    EXPECT_FALSE(nav().presentedViewController());
    EXPECT_FALSE(step->lastControllerWasPresentedModally());
    // The failed screen hides the back button of the screen after it.
    EXPECT_TRUE(signature->navigationItem().hidesBackButton());

    installer.install(*step);
    sign(*signature, {{60, 60}, {60, 80}, {90, 85}, {120, 95}});
    ASSERT_TRUE(host.click(signature->doneButton()));
    auto* cancel = nav().navigationBar().leftButton();
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(host.click(*cancel));

    ASSERT_EQ(installer.calls.size(), 2u);
    EXPECT_EQ(installer.calls[0].direction, 0);
    EXPECT_EQ(installer.calls[0].method, "send_signature");
    ASSERT_TRUE(installer.calls[0].params);
    EXPECT_EQ((*installer.calls[0].params)["tx"]["signature"]["tries"], 1);
    EXPECT_EQ(installer.calls[1], (Call{0, Json{{"reason", "cancellation_by_user"}}, "cancel"}));

    ASSERT_TRUE(insertReceipt());
    EXPECT_EQ(top()->title(), "thanks");
    EXPECT_EQ(nav().viewControllers().size(), 3u);
}

} // namespace
} // namespace payment::test
