// The signature screen in a real window: its three legal-text styles, confirming only a
// completed signature and only once, clearing, cancelling, and the phone's quarter turn, all
// through clicks and drags on the X server. The step controller is a recording double.
#include "payment/screens/ZUDSignatureVC.h"
#include "payment/screens/tests/window/SignatureStepControllerDouble.h"
#include "platform/foundation/Device.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
using platform::seconds;

// The JSON reader itself builds the screen, so supp is parsed along with it. The cast gives null
// if the reader answers with another class, and show() would hand that null straight to the
// controller.
std::shared_ptr<KLVJSSignupScreen> signatureScreen(const Json& supp) {
    Json json = {{"ref", "signature"}, {"type", "signature"}, {"supp_info", supp}};
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

// Only the type varies between calls, so a difference in layout between two screens made from this
// comes from the type and not from the texts.
Json cardSupp(const std::string& screenType) {
    return {{"signature_screen_type", screenType},
            {"card_number", "**** **** **** 4242"},
            {"cardholder_name", "A. Customer"},
            {"to_business", "Corner Shop"},
            {"legal_text", "I agree to pay the above total."}};
}

// Puts one controller at a time into a window of the given size and records what it asks of the
// step controller. The device's screen size is shared state: it is set for the test and put back
// to 1024 by 768 afterwards, whatever size the test chose. Kit time moves when a test advances it,
// so an animation needs an explicit advance before its end state is read.
class SignatureScreenWindow : public ::testing::Test {
protected:
    explicit SignatureScreenWindow(ui::Size size = {768, 1024}) : kit(size) {
        platform::Device::current().setScreenSize(size.width, size.height);
        platform::FakeWebView::install();
    }
    ~SignatureScreenWindow() override { platform::Device::current().setScreenSize(1024, 768); }

    // Each call builds a new controller and replaces the root, but they share step, so its
    // recorded directions add up within a test. The cobranding source is replaced before the view
    // enters the window and answers with no URL. Settling comes last so that frames can be read on
    // return.
    std::shared_ptr<ZUDSignatureVC> show(const Json& supp) {
        auto vc = ZUDSignatureVC::dialogControllerWithScreen(signatureScreen(supp), step);
        vc->setCobrandingURLSource([](long) { return std::nullopt; });
        nav = std::make_shared<ui::NavigationController>(vc);
        kit.setRootViewController(nav);
        kit.settle();
        return vc;
    }
    // A stroke on the pad through the pointer, at pad points; answers where the points landed
    // as the record writes them.
    Json sign(ZUDSignatureVC& vc, const std::vector<ui::Point>& points) {
        auto& pad = vc.signatureRecordingView();
        auto window = [&](ui::Point p) {
            // The pointer works in window coordinates, and a null target converts to those. Going
            // through the pad keeps this right when the content is turned, as on the phone.
            return pad.convert(p, nullptr);
        };
        EXPECT_TRUE(kit.input().press(window(points.front())));
        kit.settle();
        Json flat = Json::array();
        // Starts at 1 because the press point is not part of the expected record, which begins
        // with the first move. Points (60, 60), (60, 80), (90, 85) give 60, 80, 0, 90, 85, 250.
        for (size_t i = 1; i < points.size(); ++i) {
            // There is no wait before the first move, so its time is 0. From then on the waits of
            // 0.25 s must agree with the 250 ms steps written below.
            if (i > 1) {
                kit.advance(seconds(0.25));
            }
            EXPECT_TRUE(kit.moveTo(window(points[i])));
            flat.push_back(static_cast<int>(points[i].x));
            flat.push_back(static_cast<int>(points[i].y));
            flat.push_back(static_cast<int>((i - 1) * 250));
        }
        // Neither this last pause nor the release adds an entry to the expected record.
        kit.advance(seconds(0.25));
        EXPECT_TRUE(kit.release());
        kit.settle();
        return flat;
    }

    platform::hosttest::KitWindow kit;
    std::shared_ptr<test::SignatureStepControllerDouble> step =
        std::make_shared<test::SignatureStepControllerDouble>();
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(SignatureScreenWindow, EachSignatureTypeShowsItsLegalText) {
    struct Case {
        std::string type;
        long style;
        bool link;
        bool web;
        bool bottom;
    };
    // Style 2 shows the link, style 1 the web view and style 0 the bottom label. The empty type is
    // expected to fall back to style 0, just like "signature".
    const std::vector<Case> cases = {
        {"signature_elv", 2, true, false, false},
        {"signature_elv_long", 1, false, true, false},
        {"signature", 0, false, false, true},
        {"", 0, false, false, true},
    };
    for (const Case& c : cases) {
        auto vc = show(cardSupp(c.type));
        SCOPED_TRACE(c.type);
        EXPECT_EQ(vc->legalDisclaimerDisplayStyle(), c.style);
        EXPECT_EQ(!vc->legalDisclaimerButton().isHidden(), c.link);
        EXPECT_EQ(!vc->legalDislaimerWebView().isHidden(), c.web);
        EXPECT_EQ(!vc->legalDisclaimerLabelBottom().isHidden(), c.bottom);
        // Hidden in each style at first: the close button appears once the link has opened the
        // long text.
        EXPECT_TRUE(vc->legalDisclaimerCloseButton().isHidden());
        ui::Rect card = vc->cardInfoContainerView().frame();
        ui::Rect wrapper = vc->signaturWrapperView().frame();
        // With the bottom label, the card box ends at its container's lower edge and the label
        // starts level with the top of the box.
        if (c.bottom) {
            EXPECT_EQ(vc->legalDisclaimerLabelBottom().text(), "I agree to pay the above total.");
            EXPECT_DOUBLE_EQ(card.maxY(), vc->cardInfoContainerView().superview()->bounds().maxY());
            EXPECT_DOUBLE_EQ(vc->legalDisclaimerLabelBottom().frame().y(), card.y());
        } else {
            // Over the top-left corner of the pad.
            EXPECT_EQ(card.size.width, ZUDSignatureVC::cardBoxTopWidth);
            EXPECT_DOUBLE_EQ(card.x(), wrapper.x());
            EXPECT_DOUBLE_EQ(card.y(), wrapper.y());
        }
        // In the long style the web view sits above the pad, so the pad's wrapper must begin
        // exactly where the web view ends.
        if (c.web) {
            EXPECT_DOUBLE_EQ(wrapper.y(), vc->legalDislaimerWebView().frame().maxY());
        }
    }
}

TEST_F(SignatureScreenWindow, TheLinkOpensTheLongTextAndHidesConfirmUntilClosed) {
    auto vc = show(cardSupp("signature_elv"));
    ASSERT_TRUE(kit.click(vc->legalDisclaimerButton()));
    // The flags are read after 0.6 s of kit time, so that they describe the finished state and not
    // one in mid-transition.
    kit.advance(seconds(0.6));
    EXPECT_TRUE(vc->displaysFullscreenLegalDisclaimer());
    EXPECT_FALSE(vc->legalDislaimerWebView().isHidden());
    EXPECT_FALSE(vc->legalDisclaimerCloseButton().isHidden());
    EXPECT_TRUE(vc->legalDisclaimerButton().isHidden());
    EXPECT_TRUE(vc->doneButton().isHidden());

    ASSERT_TRUE(kit.click(vc->legalDisclaimerCloseButton()));
    kit.advance(seconds(0.6));
    EXPECT_FALSE(vc->displaysFullscreenLegalDisclaimer());
    EXPECT_TRUE(vc->legalDislaimerWebView().isHidden());
    EXPECT_TRUE(vc->legalDisclaimerCloseButton().isHidden());
    EXPECT_FALSE(vc->legalDisclaimerButton().isHidden());
    EXPECT_FALSE(vc->doneButton().isHidden());
}

TEST_F(SignatureScreenWindow, ConfirmSendsACompletedSignatureOnceAndClearingStartsOver) {
    auto vc = show(cardSupp("signature"));
    EXPECT_FALSE(vc->doneButton().isEnabled());
    // The click's result is ignored, as a disabled button may not take it. What counts is that no
    // direction was recorded.
    kit.click(vc->doneButton());
    EXPECT_TRUE(step->directions.empty());

    Json first = sign(*vc, {{60, 60}, {60, 80}, {90, 85}, {120, 95}});
    EXPECT_TRUE(vc->signaturePlaceholderLabel()->isHidden());
    ASSERT_TRUE(vc->doneButton().isEnabled());
    ASSERT_TRUE(kit.click(vc->doneButton()));
    // A second tap cannot send the signature again.
    kit.click(vc->doneButton());
    // ASSERT rather than EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(step->directions.size(), 1u);
    const auto& sent = step->directions.front();
    EXPECT_EQ(sent.direction, KLVDirectionUserDecided);
    EXPECT_EQ(sent.methodName, "send_signature");
    ASSERT_TRUE(sent.parameters);
    // The gesture is a list of strokes, each a flat list of x, y and milliseconds. Here it holds
    // one stroke: 60, 80, 0, 90, 85, 250, 120, 95, 500.
    EXPECT_EQ(*sent.parameters, (Json{{"tx",
                                       {{"signature",
                                         {{"gesture", Json::array({first})},
                                          {"tries", 1},
                                          {"time", 0},
                                          {"stroke_width", 4.0},
                                          {"version", 2}}}}}}));
    // Comparing the whole list also fixes its length: two clicks on confirm, one entry.
    EXPECT_EQ(step->imagesHanded, std::vector<bool>{false});

    ASSERT_TRUE(kit.click(vc->buttonClearSignature()));
    // Longer than the 0.25 s dissolve, so the pad is read once the clearing is over.
    kit.advance(seconds(0.3));
    EXPECT_FALSE(vc->doneButton().isEnabled());
    EXPECT_FALSE(vc->signaturePlaceholderLabel()->isHidden());
    EXPECT_EQ(vc->signatureRecordingView().vertexBuffer().length(), 0u);

    // Other points and one more move than the first stroke, so anything left over from that one
    // would show in the gesture. Clearing must also have made confirm usable again after its first
    // send, and the count of tries goes on to 2.
    Json second = sign(*vc, {{200, 100}, {200, 120}, {230, 140}, {260, 150}, {300, 150}});
    ASSERT_TRUE(kit.click(vc->doneButton()));
    ASSERT_EQ(step->directions.size(), 2u);
    const Json& record = (*step->directions[1].parameters)["tx"]["signature"];
    EXPECT_EQ(record["gesture"], Json::array({second}));
    EXPECT_EQ(record["tries"], 2);
    EXPECT_EQ(record["time"], 1000);
}

TEST_F(SignatureScreenWindow, CancelSendsCancellationByUser) {
    show(cardSupp("signature"));
    auto* cancel = nav->navigationBar().leftButton();
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(kit.click(*cancel));
    ASSERT_EQ(step->directions.size(), 1u);
    EXPECT_EQ(step->directions[0].methodName, "cancel");
    EXPECT_EQ(step->directions[0].parameters, (Json{{"reason", "cancellation_by_user"}}));
}

TEST_F(SignatureScreenWindow, AnInvalidSignatureDisablesConfirmAndItsClearingAlerts) {
    auto vc = show(cardSupp("signature"));
    sign(*vc, {{60, 60}, {60, 80}, {90, 85}});
    ASSERT_TRUE(vc->doneButton().isEnabled());
    auto& pad = vc->signatureRecordingView();
    // The pad's callbacks are called by hand, first turned invalid and then cleared, so the test
    // needs no stroke long enough to cause them. The pad still holds the stroke that enabled
    // confirm, so it is the callback that disables it.
    vc->signatureRecordingViewSignatureDidTurnInvalid(pad);
    EXPECT_FALSE(vc->doneButton().isEnabled());
    vc->signatureRecordingViewDidClearInvalid(pad);
    kit.settle();
    auto* alert = kit.window().currentAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Signature too long");
    // Clearing does not bring confirm back. The screen is as it was at the start, with the
    // placeholder showing, and waits for a new stroke.
    EXPECT_FALSE(vc->doneButton().isEnabled());
    EXPECT_FALSE(vc->signaturePlaceholderLabel()->isHidden());
    EXPECT_TRUE(step->directions.empty());
}

// Runs the same fixture at 320 by 568, a size at which the controller is expected to turn its
// content.
class SignatureScreenPhoneWindow : public SignatureScreenWindow {
protected:
    SignatureScreenPhoneWindow() : SignatureScreenWindow({320, 568}) {}
};

TEST_F(SignatureScreenPhoneWindow, TheContentTurnsAndAStrokeLandsInPadCoordinates) {
    auto vc = show(cardSupp("signature"));
    ui::View& content = vc->mainContentView();
    // Landscape content filling the portrait screen.
    ui::Rect screen = vc->view().bounds();
    // The bounds are in the content's own, unturned coordinates, so width and height are swapped:
    // a view of 320 by 568 needs content of 568 by 320. The frame is the box after the turn, in
    // the parent's coordinates, and must cover the screen again. Rotation can leave rounding
    // errors, hence the tolerance.
    EXPECT_EQ(content.bounds().size, (ui::Size{screen.height(), screen.width()}));
    ui::Rect turned = content.frame();
    EXPECT_NEAR(turned.x(), screen.x(), 1e-9);
    EXPECT_NEAR(turned.y(), screen.y(), 1e-9);
    EXPECT_NEAR(turned.width(), screen.width(), 1e-9);
    EXPECT_NEAR(turned.height(), screen.height(), 1e-9);
    // A quarter turn counter-clockwise: the pad's x axis runs up the screen.
    auto& pad = vc->signatureRecordingView();
    // Two points 100 apart along the pad's x axis. In the window they share one x, and the second
    // has the smaller y, which is higher up because y grows downwards.
    ui::Point a = pad.convert({100, 100}, nullptr);
    ui::Point b = pad.convert({200, 100}, nullptr);
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_LT(b.y, a.y);

    // sign() turns the points into window positions, so the gesture matches only if the pad turns
    // them back into its own coordinates.
    Json stroke = sign(*vc, {{100, 100}, {100, 120}, {130, 130}, {160, 150}});
    EXPECT_EQ(pad.signatureAndImage(nullptr)["gesture"], Json::array({stroke}));
    // On the phone the signature is confirmed through this bar button and not through
    // doneButton().
    ASSERT_TRUE(vc->iPhoneBarButtonCheckout().isEnabled());
    ASSERT_TRUE(kit.click(vc->iPhoneBarButtonCheckout()));
    ASSERT_EQ(step->directions.size(), 1u);
    EXPECT_EQ(step->directions[0].methodName, "send_signature");
}

} // namespace
} // namespace payment

namespace payment {
namespace {

// The screen as the customer sees it, one reviewed picture per style and profile; every text on it
// reads at 4.5:1.
void expectStylesMatchReferences(platform::hosttest::KitWindow& kit,
                                 test::SignatureStepControllerDouble& step,
                                 const std::string& profile) {
    // The fixture owns the double. The empty deleter keeps this second, independent shared_ptr
    // from deleting it again.
    auto stepPtr = std::shared_ptr<test::SignatureStepControllerDouble>(&step, [](auto*) {});
    for (const std::string type : {"signature", "signature_elv", "signature_elv_long"}) {
        auto vc =
            ZUDSignatureVC::dialogControllerWithScreen(signatureScreen(cardSupp(type)), stepPtr);
        vc->setCobrandingURLSource([](long) { return std::nullopt; });
        vc->setTextTopLabelTotal("12.50 EUR");
        auto nav = std::make_shared<platform::ui::NavigationController>(vc);
        kit.setRootViewController(nav);
        kit.settle();
        // On the tablet "signature" gives signature-card-tablet and "signature_elv" gives
        // signature-signature_elv-tablet. The reference pictures are looked up under these names,
        // so a change here means renaming them.
        std::string name = "signature-" + (type == "signature" ? "card" : type) + "-" + profile;
        EXPECT_TRUE(platform::ui::test::matchesReference(
            kit.snapshotPNG(), "payment/screens/tests/references/" + name + ".png"))
            << name;
        // Compared with an empty list rather than tested for emptiness, so that a failure prints
        // the offending texts.
        EXPECT_EQ(platform::ui::test::unreadableTexts(nav->view()), std::vector<std::string>{})
            << name;
    }
}

TEST_F(SignatureScreenWindow, TabletStylesMatchTheirReferences) {
    expectStylesMatchReferences(kit, *step, "tablet");
}

TEST_F(SignatureScreenPhoneWindow, PhoneStylesMatchTheirReferences) {
    expectStylesMatchReferences(kit, *step, "phone");
}

// The placeholder's shimmer runs from its appearance and the clear dissolve lasts 0.25 s, both
// on the virtual clock.
TEST_F(SignatureScreenWindow, ShimmerAndClearDissolveRunOnTheClock) {
    auto vc = show(cardSupp("signature"));
    NRVAnimatingLabel* placeholder = vc->signaturePlaceholderLabel();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isAnimating());
    // Reads the mask's position as shown at this moment of the animation, not the layer's resting
    // value. -1 stands for no value: if both readings were missing they would be equal, and the
    // comparison below would fail.
    auto maskAt = [&] {
        auto value = placeholder->maskLayer().layer().presentationValue("transform.translation.x");
        return value ? std::get<double>(*value) : -1.0;
    };
    double start = maskAt();
    kit.advance(seconds(1));
    EXPECT_NE(maskAt(), start);

    sign(*vc, {{60, 60}, {60, 80}, {90, 85}});
    ASSERT_GT(vc->signatureRecordingView().vertexBuffer().length(), 0u);
    ui::View& wrapper = vc->signaturWrapperView();
    // Samples one pixel of the wrapper. The stroke runs from (60, 80) to (90, 85) and halfway, at
    // x 75, it is at y 82.5, so (75, 82) lies on it.
    auto padPixel = [&] {
        auto image = ui::Image::fromPNG(kit.snapshotPNG(wrapper)).value();
        return image->pixelAt(75, 82);
    };
    ui::Image::Pixel drawn = padPixel();
    ASSERT_TRUE(kit.click(vc->buttonClearSignature()));
    // 0.1 s falls inside the 0.25 s dissolve and catches the blend. The 0.2 s that follow make 0.3
    // s, past its end.
    kit.advance(seconds(0.1));
    ui::Image::Pixel fading = padPixel();
    kit.advance(seconds(0.2));
    ui::Image::Pixel cleared = padPixel();
    // The stroke's pixel goes from its colour through a blend to the bare background.
    EXPECT_NE(fading.b, drawn.b);
    EXPECT_NE(fading.b, cleared.b);
    EXPECT_EQ(vc->signatureRecordingView().vertexBuffer().length(), 0u);
}

} // namespace
} // namespace payment
