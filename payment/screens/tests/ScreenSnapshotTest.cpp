/*
 * Draws checkout screens inside the payment container and compares each picture with a stored
 * reference, then audits the contrast of the texts on it. Every shot pairs a name with a function
 * that builds its screen, and the test runs all shots on a phone and a tablet. Each picture gets
 * its own host, payment manager, step controller and container, while the image cache is shared.
 * The device's screen size is process-wide, so it is set before the screens of a device kind are
 * built and put back at the end.
 */
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/screens/KLVAdyenPaymentViewController.h"
#include "payment/screens/KLVPaymentFailedVC.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVPaymentOptionsVC.h"
#include "platform/foundation/Device.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace payment {
namespace {

using platform::ui::DeviceProfile;
using platform::ui::ViewController;

std::shared_ptr<KLVJSSignupScreen> record(const Json& json) {
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

// The name becomes part of the reference's file name, for example options-phone.png. The function
// runs once per device kind and must build a new controller each time.
struct Shot {
    std::string name;
    std::function<ViewController::Ptr(std::shared_ptr<test::RecordingStepController>&,
                                      ZUDResourceManager&)>
        make;
    // Texts below 4.5:1 that belong to options the back end turned off: inactive, they are left
    // out as desktop guidelines leave disabled controls out.
    std::vector<std::string> inactiveTexts = {};
};

// Each screen inside the payment container, as the checkout shows it, on both device kinds; every
// text of what can be used on it, the container's bar included, reads at 4.5:1.
TEST(ScreenSnapshotTest, ScreensInTheContainerMatchTheirReferences) {
    // Comes before anything is drawn, because the pictures are compared with stored ones and
    // depend on the fonts.
    platform::ui::test::pinTestFonts();
    auto folder =
        std::filesystem::temp_directory_path() / ("snapshot-icons-" + std::to_string(::getpid()));
    ZUDResourceManager cache{folder, platform::HttpsClient()};
    const std::vector<Shot> shots = {
        {"options",
         [](auto& step, auto& images) -> ViewController::Ptr {
             auto vc = KLVPaymentOptionsVC::dialogControllerWithScreen(
                 record(
                     {{"ref", "options"},
                      {"type", "payment_options"},
                      {"title", "Payment"},
                      {"buttons", Json::array({{{"ref", "card"}, {"name", "Card"}},
                                               {{"ref", "sms"}, {"name", "SMS"}, {"disabled", 1}},
                                               {{"ref", "cash"}, {"name", "Cash"}}})}}),
                 step);
             vc->setResourceManager(&images);
             return vc;
         },
         {"\"SMS\" #EAEAEA on #FFFFFF 1.20:1"}},
        {"failed",
         [](auto& step, auto& images) -> ViewController::Ptr {
             auto vc = KLVPaymentFailedVC::dialogControllerWithScreen(
                 record({{"ref", "failed"},
                         {"type", "tx_failed"},
                         {"title", "Payment failed"},
                         {"supp_info",
                          {{"message_text_1", "The card was declined."},
                           {"message_text_2", "Please use another card."}}},
                         {"buttons", Json::array({{{"ref", "dismiss_button"}, {"name", "OK"}}})}}),
                 step);
             vc->setResourceManager(&images);
             return vc;
         }},
        {"adyen",
         [](auto& step, auto&) -> ViewController::Ptr {
             // This screen is built without a server record; the step controller is all it gets.
             return KLVAdyenPaymentViewController::dialogControllerWithScreen(nullptr, step);
         }},
    };
    for (const auto& [kind, profile] :
         {std::pair{std::string("phone"), DeviceProfile::phone568()},
          std::pair{std::string("tablet"), DeviceProfile::tablet()}}) {
        // The size is held in two places, the device and the host's profile. They have to agree,
        // or a screen that asks the device would lay itself out for another size than the one
        // drawn.
        platform::Device::current().setScreenSize(profile.screenSize.width,
                                                  profile.screenSize.height);
        for (const auto& shot : shots) {
            platform::ui::HeadlessHost host(profile);
            auto manager = ZUDPaymentManager::create({});
            auto request = std::make_shared<KLVCheckoutRequest>();
            // A fixed amount keeps the total in the container's bar the same in every picture.
            request->setTotalAmount(Decimal::fromInteger(12));
            manager->setCheckoutRequest(request);
            auto step = std::make_shared<test::RecordingStepController>();
            auto nav =
                std::make_shared<KLVPaymentNavigationController>(shot.make(step, cache), *manager);
            // A missing amount falls back to a default Decimal. Keys other than kelvo_total come
            // back unchanged, so an unexpected one would show up in the picture.
            nav->setCheckoutTexts({[](const std::optional<Decimal>& v) {
                                       return "EUR " +
                                              v.value_or(Decimal()).stringValueTwoDecimalDigits();
                                   },
                                   [](const std::string& key) {
                                       return key == "kelvo_total" ? "Total" : key;
                                   }});
            host.setRootViewController(nav);
            // Lets half a second pass on the host before the picture is taken, so that work
            // started by showing the container can settle.
            host.advance(std::chrono::milliseconds(500));
            std::string name =
                "payment/screens/tests/references/" + shot.name + "-" + kind + ".png";
            EXPECT_TRUE(platform::ui::test::matchesReference(host.snapshotPNG(), name)) << name;
            // The lists must be equal, so the test fails for a new unreadable text and also when a
            // listed one becomes readable or changes colour. The listed ratio follows from
            // relative luminance: white has 1, #EAEAEA about 0.823, and 1.05 / 0.873 is 1.20, well
            // below 4.5.
            EXPECT_EQ(platform::ui::test::unreadableTexts(nav->view()), shot.inactiveTexts) << name;
        }
    }
    // The checks in the loop are EXPECTs, which do not leave the function, so the clean-up is
    // reached even when a picture differs.
    platform::Device::current().setScreenSize(1024, 768);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace payment
