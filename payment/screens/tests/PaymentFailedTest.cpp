/*
 * Shows failed-payment screens built from JSON or from the package's generic screen, and checks
 * their texts, their picture and the button handed on by a tap. The fixture's show method turns a
 * record into a screen, gives the controller an image cache and runs the host's pending work. Taps
 * end in a recording step controller, where the tests read which button arrived. Image files go to
 * a temporary folder that is removed after each test.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/screens/KLVPaymentFailedVC.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace payment {
namespace {

const std::string kFailedImage = "https://images.test/failed.png";

// Takes the record by value, so adding the ref and type leaves the caller's copy alone. The type
// decides what readJson builds, and the cast gives null if that is not a KLVJSSignupScreen.
std::shared_ptr<KLVJSSignupScreen> failedScreen(Json json) {
    json["ref"] = "failed";
    json["type"] = "tx_failed";
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

class PaymentFailedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::ui::test::pinTestFonts(); }
    // Removing a folder that was never created is not an error, so tests that cache nothing need
    // no special case.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::shared_ptr<KLVPaymentFailedVC> show(const Json& json) {
        auto vc = KLVPaymentFailedVC::dialogControllerWithScreen(failedScreen(json), step);
        // The cache is set before the controller goes on screen, so that it is there when the
        // picture is looked up. The controller gets a plain pointer, and the fixture keeps
        // ownership.
        vc->setResourceManager(&cache);
        host.setRootViewController(vc);
        host.runPending();
        return vc;
    }

    platform::ui::HeadlessHost host;
    // The process id keeps test processes running side by side from deleting each other's images.
    // The folder must stay declared above the cache that is built from it.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("failed-images-" + std::to_string(::getpid()));
    ZUDResourceManager cache{folder, platform::HttpsClient()};
    std::shared_ptr<test::RecordingStepController> step =
        std::make_shared<test::RecordingStepController>();
};

TEST_F(PaymentFailedTest, ShowsTheRecordsTextsWithTheWarningPictureAndNoBackButton) {
    auto vc =
        show({{"title", "Payment failed"},
              {"supp_info", {{"message_text_1", "Declined"}, {"message_text_2", "Try again"}}},
              {"buttons", Json::array({{{"ref", "dismiss_button"},
                                        {"name", "Close"},
                                        {"directive", {{"action", "dismiss"}}}}})}});
    EXPECT_EQ(vc->title(), "Payment failed");
    EXPECT_EQ(vc->labelMessageUpper().text(), "Declined");
    EXPECT_EQ(vc->labelMessageLower().text(), "Try again");
    EXPECT_EQ(vc->dismissButton().title(platform::ui::ControlState::Normal), "Close");
    // The record names no picture, so the warning image is the default. Equality here means the
    // same shared image object, not just equal pixels.
    EXPECT_EQ(vc->imageView().image(), kelvoSharedImageNamed("payment-warning"));
    EXPECT_TRUE(vc->navigationItem().hidesBackButton());
    EXPECT_TRUE(vc->navigationItemShouldHideBackButton());

    vc->buttonTapped();
    ASSERT_EQ(step->handledButtons.size(), 1u);
    EXPECT_EQ(step->handledButtons[0]->ref(), "dismiss_button");
    EXPECT_EQ(step->confirmationsAsked, std::vector<bool>{true});
}

TEST_F(PaymentFailedTest, ACachedFailedImageReplacesTheBundledOne) {
    auto downloaded = platform::ui::Image::render({30, 30}, 1, [](auto&) {});
    cache.addImage(downloaded, kFailedImage);
    // Both scales point to the cached address, so the lookup succeeds whichever one the host's
    // scale selects. The bundled name is given as well, to prove that the cached picture wins.
    auto vc = show({{"supp_info",
                     {{"bundled_image_name", "payment-unknown"},
                      {"images", {{"failed", {{"1x", kFailedImage}, {"2x", kFailedImage}}}}}}}});
    ASSERT_TRUE(vc->imageView().image());
    EXPECT_NE(vc->imageView().image(), kelvoSharedImageNamed("payment-unknown"));
    // Compares the encoded bytes, since the cache need not hand back the very object that was
    // added.
    EXPECT_EQ(vc->imageView().image()->pngData(), downloaded->pngData());

    // The downloaded picture is still cached, but this record does not refer to it, so the bundled
    // one shows.
    auto bundledOnly = show({{"supp_info", {{"bundled_image_name", "payment-unknown"}}}});
    EXPECT_EQ(bundledOnly->imageView().image(), kelvoSharedImageNamed("payment-unknown"));
}

// Without its own dismiss button the screen would strand the merchant.
TEST_F(PaymentFailedTest, WithoutADismissButtonItStillEndsTheCheckout) {
    auto vc = show({{"title", "Payment failed"}});
    vc->buttonTapped();
    ASSERT_EQ(step->handledButtons.size(), 1u);
    // The record has no buttons, so the controller has to supply one itself, with the same ref and
    // dismiss action a back-end button would carry.
    ASSERT_TRUE(step->handledButtons[0]);
    auto directive = step->handledButtons[0]->directive();
    ASSERT_TRUE(directive);
    EXPECT_EQ(directive->action(), "dismiss");
    EXPECT_EQ(step->handledButtons[0]->ref(), "dismiss_button");
}

// The package's own failed screen is shown here too: its texts, picture and button are found
// by the same keys as a back-end screen's.
TEST_F(PaymentFailedTest, TheGenericFailedScreenShowsAndHandsOnItsOwnDismissButton) {
    // The show method is bypassed because it builds its screen from JSON, while this one arrives
    // ready-made.
    auto vc = KLVPaymentFailedVC::dialogControllerWithScreen(genericFailedScreen(), step);
    vc->setResourceManager(&cache);
    host.setRootViewController(vc);
    host.runPending();
    EXPECT_EQ(vc->dismissButton().title(platform::ui::ControlState::Normal), "OK");
    EXPECT_EQ(vc->labelMessageUpper().text(), vc->currentScreen()->messageUpper().value_or(""));
    // The comparison above would also hold if both the message and the label were empty, so this
    // rules that out.
    EXPECT_FALSE(vc->labelMessageUpper().text().empty());
    EXPECT_FALSE(vc->labelMessageLower().text().empty());
    EXPECT_EQ(vc->imageView().image(), kelvoSharedImageNamed("payment-unknown"));
    vc->buttonTapped();
    ASSERT_EQ(step->handledButtons.size(), 1u);
    // The same object must arrive, which tells the screen's own button from a substitute with an
    // equal ref.
    EXPECT_EQ(step->handledButtons[0], vc->currentScreen()->buttons().at(0));
}

} // namespace
} // namespace payment
