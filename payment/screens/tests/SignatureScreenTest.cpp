// The signature screen's set-up from a server screen, without a window: the legal text it
// loads and how, the texts and card lines, the logo and the co-branding watermark.
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/ZUDSignatureVC.h"
#include "platform/foundation/Device.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/MainScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace payment {
namespace {

namespace ui = platform::ui;

// The record's own type is the same for all tests; the variant of the screen comes from
// signature_screen_type inside supp.
std::shared_ptr<KLVJSSignupScreen> screenWith(const Json& supp) {
    Json json = {{"ref", "signature"}, {"type", "signature"}, {"supp_info", supp}};
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

// A blank picture at scale 1, so its size in points is also its size in pixels.
ui::Image::Ptr picture(ui::Size size) {
    return ui::Image::render(size, 1, [](ui::GraphicsContext&) {});
}

class SignatureScreen : public ::testing::Test {
protected:
    // The fake web view is installed before a test builds a controller, so the legal text page is
    // a FakeWebView that the tests can question.
    SignatureScreen() {
        platform::Device::current().setScreenSize(768, 1024);
        platform::FakeWebView::install();
    }
    ~SignatureScreen() override {
        platform::Device::current().setScreenSize(1024, 768);
        std::filesystem::remove_all(folder);
    }
    // Builds the controller without showing it, so a test can still set texts before the view is
    // loaded. The co-branding source reads cobrandingURL when it is called, not now; a test has to
    // set it before the screen is shown.
    std::shared_ptr<ZUDSignatureVC> make(const Json& supp) {
        auto vc = ZUDSignatureVC::dialogControllerWithScreen(screenWith(supp), step);
        vc->setResourceManager(&cache);
        vc->setCobrandingURLSource([this](long usage) {
            usages.push_back(usage);
            return cobrandingURL;
        });
        return vc;
    }
    std::shared_ptr<ZUDSignatureVC> show(const Json& supp) {
        auto vc = make(supp);
        host.setRootViewController(vc);
        host.runPending();
        return vc;
    }

    ui::HeadlessHost host{ui::DeviceProfile::tablet()};
    // Declared above cache, whose initialiser reads it.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("signature-images-" + std::to_string(::getpid()));
    ZUDResourceManager cache{folder, platform::HttpsClient()};
    std::shared_ptr<test::RecordingStepController> step =
        std::make_shared<test::RecordingStepController>();
    std::optional<std::string> cobrandingURL;
    // Collects the usage numbers the screen passes to the co-branding source, in the order of the
    // calls.
    std::vector<long> usages;
};

TEST_F(SignatureScreen, TheLongTextLoadsAsInertHTMLWithoutAnAddress) {
    struct Case {
        Json supp;
        std::optional<std::string> merchantAddress;
        std::optional<std::string> contains; // none: nothing is loaded
    };
    // A text from the server is loaded as it is. Without one, the ELV types load the built-in text
    // with the merchant's address escaped into it, or left empty when there is no address. The
    // plain type loads nothing, even though the server sent a text.
    const std::vector<Case> cases = {
        {{{"signature_screen_type", "signature_elv_long"}, {"legal_text", "<b>Mandat</b>"}},
         std::nullopt,
         "<b>Mandat</b>"},
        {{{"signature_screen_type", "signature_elv_long"}},
         "Kiosk <Ost> & Co",
         "Zahlungsempfänger: Kiosk &lt;Ost&gt; &amp; Co</p>"},
        {{{"signature_screen_type", "signature_elv"}}, std::nullopt, "Zahlungsempfänger: </p>"},
        {{{"signature_screen_type", "signature"}, {"legal_text", "Short"}},
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        auto vc = make(c.supp);
        // Set before the host shows the controller, so the address is there by the time the text
        // is loaded.
        vc->setTextMerchantAddressELV(c.merchantAddress);
        host.setRootViewController(vc);
        host.runPending();
        auto page = std::dynamic_pointer_cast<platform::FakeWebView>(vc->legalTextPage());
        ASSERT_TRUE(page);
        // Checked before the short case leaves the loop, so it holds for a page that loads nothing
        // as well.
        EXPECT_FALSE(page->configuration().javaScriptEnabled);
        if (!c.contains) {
            EXPECT_TRUE(page->loadedHTML().empty());
            continue;
        }
        ASSERT_FALSE(page->loadedHTML().empty()) << c.supp;
        EXPECT_NE(page->loadedHTML().back().html.find(*c.contains), std::string::npos)
            << page->loadedHTML().back().html;
        // With no base URL, relative links in the text have nothing to resolve against.
        EXPECT_EQ(page->loadedHTML().back().baseURL, std::nullopt);
        // Shows that the screen has put its navigation policy on the page, not just that the
        // policy works by itself.
        EXPECT_EQ(page->navigate("https://elsewhere.example/"),
                  platform::NavigationActionPolicy::cancel);
    }
}

TEST_F(SignatureScreen, TextsAndCardLinesFollowTheScreen) {
    auto vc = show({{"signature_screen_type", "signature"},
                    {"card_number", "**** 4242"},
                    {"pay_button_text", ""},
                    {"to_business", "Corner Shop"}});
    // An empty button text from the server counts as none and gives way to the default. The holder
    // label falls back in the same way, as the server sent nothing for it.
    EXPECT_EQ(vc->doneButton().currentTitle(), "Charge my card");
    EXPECT_EQ(vc->cardLabelHolder().text(), "Card holder");
    EXPECT_EQ(vc->title(), "Corner Shop");
    EXPECT_TRUE(vc->legalDisclaimerLabelBottom().text().empty());
    // The bottom disclaimer has no text here but is not hidden.
    EXPECT_FALSE(vc->legalDisclaimerLabelBottom().isHidden());
    // Only the masked number: the second line goes and the first takes its room.
    vc->view().layoutIfNeeded();
    EXPECT_TRUE(vc->cardLabel2().isHidden());
    // The first line fills its whole superview once the second is gone.
    EXPECT_EQ(vc->cardLabel1().frame(), vc->cardLabel1().superview()->bounds());

    vc->setServerProvidedTitleDoneButton("Pay 12.50");
    EXPECT_EQ(vc->doneButton().currentTitle(), "Pay 12.50");
    // A text set later brings the second line back, so hiding it must not be final.
    vc->setTextCardLabel2("Visa");
    vc->view().layoutIfNeeded();
    EXPECT_FALSE(vc->cardLabel2().isHidden());
}

TEST_F(SignatureScreen, TheLogoComesFromTheCacheAndAMissingOneLeavesItEmpty) {
    auto logo = picture({40, 25});
    // The cache is filled before the screen is shown, so the logo is there at once and needs no
    // download.
    cache.addImage(logo, "https://images.test/visa.png");
    auto vc =
        show({{"signature_screen_type", "signature"},
              {"images", {{"card_scheme_logo", {{"url_1x", "https://images.test/visa.png"}}}}}});
    vc->setCardIconImageURL("https://images.test/visa.png");
    EXPECT_EQ(vc->cardTypeImageView().image(), logo);

    // No picture is cached for this address, and the logo shown before stays in place. Only
    // passing no address at all empties the view.
    vc->setCardIconImageURL("http://images.test/unknown.png");
    host.runPending();
    EXPECT_EQ(vc->cardTypeImageView().image(), logo);
    vc->setCardIconImageURL(std::nullopt);
    EXPECT_EQ(vc->cardTypeImageView().image(), nullptr);
}

TEST_F(SignatureScreen, AWatermarkReplacesThePlaceholderForGood) {
    struct Case {
        std::string type;
        long usage;
    };
    for (const Case& c :
         std::vector<Case>{{"signature", 3}, {"signature_elv", 4}, {"signature_elv_long", 6}}) {
        // The list belongs to the fixture and would otherwise carry the number of the previous
        // pass into this one.
        usages.clear();
        cobrandingURL = std::nullopt;
        auto plain = show({{"signature_screen_type", c.type}});
        // Equality with a list of one also proves that showing the screen asks for the co-branding
        // only once.
        EXPECT_EQ(usages, std::vector<long>{c.usage});
        EXPECT_EQ(plain->cobrandingWaterView(), nullptr);
        // Without a watermark the placeholder stays, which is the counterpart to the second half
        // of the test.
        EXPECT_NE(plain->signaturePlaceholderLabel(), nullptr);
    }

    auto mark = picture({120, 40});
    cache.addImage(mark, "https://images.test/partner.png");
    // Set before show(), because the source is asked while the screen is being set up.
    cobrandingURL = "https://images.test/partner.png";
    auto vc = show({{"signature_screen_type", "signature"}});
    ASSERT_NE(vc->cobrandingWaterView(), nullptr);
    // The cached picture at the screen's scale, centred in the signing area on whole points.
    EXPECT_EQ(vc->cobrandingWaterView()->image()->pixelWidth(), 120);
    vc->view().layoutIfNeeded();
    ui::Rect wrapper = vc->signaturWrapperView().bounds();
    ui::Rect frame = vc->cobrandingWaterView()->frame();
    // The 120 by 40 pixels are shown at two pixels per point, which makes 60 by 20 points.
    EXPECT_EQ(frame.size, (ui::Size{60, 20}));
    // Rounding keeps the picture on whole points: in an area 701 wide, (701 - 60) / 2 = 320.5
    // becomes 321.
    EXPECT_EQ(frame.x(), std::round((wrapper.width() - 60) / 2));
    EXPECT_EQ(frame.y(), std::round((wrapper.height() - 20) / 2));
    // The first subview is drawn first, so the watermark lies behind everything else in the
    // signing area.
    EXPECT_EQ(vc->signaturWrapperView().subviews().front(), vc->cobrandingWaterView());
    EXPECT_EQ(vc->signaturePlaceholderLabel(), nullptr);
    // Clearing starts a new try, but the placeholder must not come back over the watermark.
    vc->clearSignature(nullptr);
    EXPECT_EQ(vc->signaturePlaceholderLabel(), nullptr);
}

TEST_F(SignatureScreen, AStepControllerThatCannotHearTheScreenIsKeptButNotTheDelegate) {
    auto vc = show({{"signature_screen_type", "signature"}});
    // The recording step controller is still stored, although it cannot act as the screen's
    // delegate. The call to cancel below must therefore do nothing and not fail.
    EXPECT_EQ(vc->stepController(), step);
    vc->cancel(nullptr); // reaches nobody
    // No record gives no controller, so callers have to check for null.
    EXPECT_EQ(ZUDSignatureVC::dialogControllerWithScreen(nullptr, step), nullptr);
}

TEST_F(SignatureScreen, InTheContainerItGivesTheTotalAndTakesThePayeeAsTitle) {
    auto manager = ZUDPaymentManager::create({});
    // Uses make() and not show(), because here the container is the host's root and the signature
    // screen sits inside it.
    auto vc = make({{"signature_screen_type", "signature"}, {"to_business", "Corner Shop"}});
    vc->setTextTopLabelTotal("12.50 EUR");
    auto nav = std::make_shared<KLVPaymentNavigationController>(vc, *manager);
    host.setRootViewController(nav);
    host.runPending();
    // Fatal, since the checks below only make sense once the screen knows its container.
    ASSERT_EQ(vc->paymentNavigationController(), nav.get());
    EXPECT_EQ(vc->paymentNavigationControllerStringForTransactionSummaryLabelRight(*nav),
              "12.50 EUR");
    EXPECT_EQ(vc->title(), "Corner Shop");
    EXPECT_FALSE(vc->prefersStatusBarHidden());
}

// On a phone the payee stays in its label, the title stays the screen's, and a 480-point
// screen moves the link title 100 points in.
TEST(SignatureScreenPhone, SmallPhonesInsetTheLinkTitle) {
    platform::FakeWebView::install();
    // Set once for both passes, so the difference between them has to come from the main screen or
    // the host's profile and not from the device size.
    platform::Device::current().setScreenSize(320, 480);
    for (const auto& profile : {ui::DeviceProfile::phone480(), ui::DeviceProfile::phone568()}) {
        ui::setMainScreen(profile);
        ui::HeadlessHost host{profile};
        auto step = std::make_shared<test::RecordingStepController>();
        auto vc = ZUDSignatureVC::dialogControllerWithScreen(
            screenWith(
                {{"signature_screen_type", "signature_elv"}, {"to_business", "Corner Shop"}}),
            step);
        // Answers that there is no co-branding. This test has no fixture to supply a source.
        vc->setCobrandingURLSource([](long) { return std::nullopt; });
        host.setRootViewController(vc);
        host.runPending();
        vc->view().layoutIfNeeded();
        // 480 is below 568 and gives the inset of 100 points; 568 itself is not, and gives 0.
        bool small = profile.screenSize.height < 568;
        EXPECT_EQ(vc->legalDisclaimerButton().contentEdgeInsets().left, small ? 100 : 0);
        EXPECT_EQ(vc->titleLabelMerchant().text(), "Corner Shop");
        EXPECT_EQ(vc->title(), "Signature");
        EXPECT_TRUE(vc->prefersStatusBarHidden());
    }
    // The main screen and the device size outlive this test, so both are set again for the tests
    // that follow in the same process.
    ui::setMainScreen(ui::DeviceProfile::phone568());
    platform::Device::current().setScreenSize(1024, 768);
}

} // namespace
} // namespace payment
