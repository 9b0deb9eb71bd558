/*
 * Checks how walkthrough picture names are formed, and that the payment screen shows its
 * unsupported state with the picture for the device's size. The screen test gives one profile's
 * size to both the shared Device and a headless host, shows the controller there and reads its
 * views back.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/screens/KLVAdyenPaymentViewController.h"
#include "payment/screens/KLVWalkthroughImages.h"
#include "platform/foundation/Device.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(WalkthroughImagesTest, NamesTakeOnePrefixAndTheLargeSuffix) {
    struct Case {
        std::string name;
        bool large;
        std::string file;
    };
    // The prefix is added once, even if the name already has it, and an empty name stays empty
    // although the large suffix is asked for.
    for (const Case& c :
         {Case{"failed", false, "walkthrough_failed"},
          Case{"failed", true, "walkthrough_failed_large"},
          Case{"walkthrough_failed", false, "walkthrough_failed"}, Case{"", true, ""}}) {
        EXPECT_EQ(walkthroughImageName(c.name, c.large), c.file) << c.name << c.large;
    }
    EXPECT_FALSE(walkthroughImageWithShortName(""));
}

class AdyenPaymentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::ui::test::pinTestFonts(); }
    // The Device is shared by the whole process, so its size is put back here, which also happens
    // when an assertion leaves the test early.
    void TearDown() override { platform::Device::current().setScreenSize(1024, 768); }
};

// Whatever the record holds, the screen shows the unsupported state.
TEST_F(AdyenPaymentTest, ShowsTheUnsupportedStateWithThePicturesSizeForTheDevice) {
    struct Case {
        platform::ui::DeviceProfile profile;
        std::string picture;
    };
    for (const Case& c :
         {Case{platform::ui::DeviceProfile::phone568(), "walkthrough_failed"},
          Case{platform::ui::DeviceProfile::tablet(), "walkthrough_failed_large"}}) {
        // Comes before the controller is made, so that the picture is chosen for this size.
        platform::Device::current().setScreenSize(c.profile.screenSize.width,
                                                  c.profile.screenSize.height);
        platform::ui::HeadlessHost host(c.profile);
        auto step = std::make_shared<test::RecordingStepController>();
        auto vc = KLVAdyenPaymentViewController::dialogControllerWithScreen(nullptr, step);
        host.setRootViewController(vc);
        host.runPending();
        // Asserted first, because two missing images would compare equal in the next check.
        ASSERT_TRUE(vc->imageView().image()) << c.picture;
        EXPECT_EQ(vc->imageView().image(), kelvoSharedImageNamed(c.picture));
        EXPECT_EQ(vc->progressLabel().text(),
                  KLVSharedLocalizedString(std::string("kelvo_miura_unsupported_ios_version")));
        EXPECT_FALSE(vc->progressLabel().isHidden());
        EXPECT_TRUE(vc->progressView().isHidden());
        EXPECT_EQ(vc->paymentDialogStepController(), step);
        // Showing the state must not press a button on the merchant's behalf.
        EXPECT_TRUE(step->handledButtons.empty());
    }
}

} // namespace
} // namespace payment
