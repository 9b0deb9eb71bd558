/*
 * Drives the card reader payment screen in a headless phone-sized window and checks its pictures,
 * buttons, texts, alerts and the hand-over to the signature screen. A typical test calls attach()
 * to put the reader and payment managers into a situation, show() to build a fresh screen in its
 * navigation container, and then change() or a direct card callback to play what happens next.
 * Results are read from the screen itself or from what the step controller recorded. Timers run on
 * the host's clock, which the tests move with advance(). setSummary() has to follow show(),
 * because it writes to the container made there. Managers, defaults and step controller live as
 * long as the test, so a row of a table starts from what the row before left in them.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/model/KLVJSCheckoutObject.h"
#include "payment/model/KLVJSTransactionSummary.h"
#include "payment/reader-pictures/KLVCardReaderAnimationJackView.h"
#include "payment/reader-pictures/KLVInstructionsView.h"
#include "payment/reader-pictures/KLVReaderPictureChoice.h"
#include "payment/screens/KLVPaymentCardReaderVC.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVReaderSetupScreens.h"
#include "payment/screens/tests/support/CardReaderRecords.h"
#include "payment/screens/tests/support/CardReaderStepController.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/Driver.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace payment {
namespace {

using namespace std::chrono_literals;
using Kind = KLVReaderPictureKind;

// Expected texts are looked up in the same resources the screen uses, so a changed wording does
// not break the tests that compare through this helper; a changed key does.
std::string text(const char* key) {
    return KLVSharedLocalizedString(std::string(key));
}

// The screen in its container on a phone, with a reader manager and a payment manager of the
// test's own: reader changes are the manager's own notifications.
class CardReaderScreenTest : public ::testing::Test {
protected:
    // Text sizes and drawn pixels depend on the fonts, and both the ink test and the reference
    // pictures compare pixels, so the fonts are fixed once before the first test.
    static void SetUpTestSuite() { platform::ui::test::pinTestFonts(); }
    void SetUp() override {
        platform::Device::current().setScreenSize(320, 568);
        platform::FakeWebView::install();
        // The count is static and outlives the screen, so without the reset one test would start
        // with the detections of another.
        KLVPaymentCardReaderVC::resetLowBatteryCount();
        // With this flag off the microphone instructions cover the screen, so it is on by default;
        // the test of those instructions turns it off before its show().
        defaults.setBool(true, kZUDReaderManagerDidAllowMicrophoneUsage);
        ZUDReaderManager::Environment environment;
        // The managers get plain pointers to members of the fixture, so these members must stay
        // alive while the managers use them.
        environment.defaults = &defaults;
        environment.notifications = &notifications;
        readers = ZUDReaderManager::create(environment);
        // The payment manager hears nothing of this reader manager: the tests set the matching
        // checkout reader themselves, as no reader is really attached.
        payments = ZUDPaymentManager::create({nullptr, &web, nullptr});
        // The total of 12.50 is also the default amount in setSummary(); the double-charge tests
        // need the two to be equal.
        payments->setCheckoutRequest(
            KLVCheckoutRequest::requestWithTotal(Decimal::parse("12.50"), "Order", "EUR"));
    }
    void TearDown() override {
        // A test that ends before its first show() has no screen to stop.
        if (vc) {
            vc->stopActivityIndicator();
        }
        // The device is one shared object, so the phone size from SetUp() has to be taken back for
        // whatever test runs next.
        platform::Device::current().setScreenSize(1024, 768);
    }

    // The reader situation before the screen comes up.
    void attach(unsigned long mask, ZUDReaderManagerReaderType type, bool validReader,
                ZUDReaderManagerReaderState state = ZUDReaderManagerReaderStatePluggedIn) {
        // Mask, type and state are independent inputs: the mask says which readers are supported,
        // the type what is attached, the state what it is doing. validReader adds the fourth,
        // whether one of the checkout's readers is matched to the attached type.
        readers->setSupportedReadersMask(mask);
        readers->setReaderType(type);
        readers->setReaderState(state);
        payments->setCheckoutReaders({test::audioReaderEntry()});
        if (validReader) {
            payments->updateCurrentCheckoutReaderForCardReader(test::audioCardReader(type));
        }
    }

    // Builds a new screen and container on each call and replaces those of the previous call, so
    // pointers into the old screen must not be kept across it. The buttons and messages stand for
    // what the server sends with the screen.
    KLVPaymentCardReaderVC& show(const std::vector<std::string>& buttons = {},
                                 Json messages = Json::object()) {
        KLVPaymentCardReaderVC::Environment environment;
        environment.paymentManager = payments.get();
        environment.readerManager = readers.get();
        environment.webService = &web;
        environment.notifications = &notifications;
        environment.tooltips = &tooltips;
        // A state machine started by the screen works on the same managers and notification centre
        // as the screen, so a test can steer both through the fixture.
        environment.machine = {readers.get(), payments.get(), &web, &notifications};
        vc = KLVPaymentCardReaderVC::dialogControllerWithScreen(
            test::cardReaderScreen(buttons, std::move(messages)), step, environment);
        container = std::make_shared<KLVPaymentNavigationController>(vc, *payments);
        // Nobody is logged in to the test's service: the merchant's formatter is stood in for.
        container->setCheckoutTexts({[](const std::optional<Decimal>& v) {
                                         // A missing amount is printed as zero instead of failing;
                                         // 12.50 becomes "EUR 12.50", the text the reference test
                                         // expects in the summary strip.
                                         return "EUR " +
                                                v.value_or(Decimal()).stringValueTwoDecimalDigits();
                                     },
                                     KLVCheckoutTexts::standard().packageString});
        // Container and step controller are linked in both directions before the container goes
        // into the window, so that the screen finds both in place when it appears.
        container->setCurrentDialogStepController(step);
        step->setNavController(container);
        host.setRootViewController(container);
        // Gives the appearance a second of host time to settle, so that the checks which follow do
        // not look at a screen still coming in.
        host.advance(1s);
        return *vc;
    }

    // The reader manager changes state and says so.
    void change(ZUDReaderManagerReaderState state) {
        // The pending work is run right here so that a test can check the screen on the next line,
        // without moving the clock and so without setting off timers.
        readers->setReaderState(state);
        host.runPending();
    }

    // Ask again after each change of reader: a different kind of picture may put another view in
    // place, while an unchanged kind keeps the same one.
    KLVCardReaderAnimationView* picture() { return vc->cardReaderAnimationView(); }

    // Tells "no alert" (nullopt) from an alert whatever its title, which the refused-card test
    // relies on.
    std::optional<std::string> alertTitle() {
        host.runPending();
        auto* alert = driver.visibleAlert();
        return alert ? std::optional<std::string>(alert->title()) : std::nullopt;
    }

    // Gives the container a last transaction to compare the next card with. Without an age the
    // date stays unset, which is the case where the guard has to ask without naming a time.
    void setSummary(std::optional<std::chrono::seconds> age, const std::string& amount = "12.50",
                    const std::string& lastDigits = "0002") {
        auto flow = std::make_shared<KLVJSCheckoutObject>();
        auto summary = std::make_shared<KLVJSTransactionSummary>();
        summary->setStatusString("11");
        summary->setLastDigits(lastDigits);
        summary->setAmountString(amount);
        if (age) {
            // The age is counted back from the real system clock, so the message a test expects
            // also depends on the moments that pass until the card arrives; the ages in the tables
            // leave room for that.
            summary->setDate(std::chrono::system_clock::now() - *age);
        }
        flow->setLastTransactionSummary(summary);
        container->setCheckoutFlow(flow);
    }

    // Keeps the app's own switch and the screen's temporary silencing as two separate values, so
    // that a test can see the screen change the one and leave the other alone.
    struct Tooltips final : KLVReaderStatusTooltipCentre {
        bool enabled() const override { return on; }
        void setEnabled(bool e) override { on = e; }
        void setShouldShowTooltipsForReaderStatusChanges(bool show) override { showing = show; }
        bool on = true;
        bool showing = true;
    };

    // Outlive the window, which holds the screen.
    platform::test::TempDir folder;
    // The path comes from the folder above, which must therefore be declared first: it is built
    // before the defaults and removed after them.
    platform::UserDefaults defaults{folder.path() / "defaults.json"};
    platform::NotificationCenter notifications;
    NRVCashierWebService web;
    Tooltips tooltips;
    platform::ui::HeadlessHost host;
    // Holds on to the host, so it has to be declared after it.
    platform::ui::test::Driver driver{host};
    std::shared_ptr<ZUDReaderManager> readers;
    std::shared_ptr<ZUDPaymentManager> payments;
    // One recorder serves each show() of a test, so its lists grow from row to row. A test that
    // expects an exact list in more than one row has to put a new recorder here, as the
    // double-charge test does.
    std::shared_ptr<test::CardReaderStepController> step =
        std::make_shared<test::CardReaderStepController>();
    std::shared_ptr<KLVPaymentCardReaderVC> vc;
    std::shared_ptr<KLVPaymentNavigationController> container;
};

// The picture by reader type, set by the reader manager and refreshed by its notification.
TEST_F(CardReaderScreenTest, ThePictureFollowsTheReaderTypeAndTheCheckoutsReaders) {
    struct Case {
        unsigned long mask;
        ZUDReaderManagerReaderType type;
        bool valid;
        // Each row needs a kind, since the loop reads the value without asking whether there is
        // one.
        std::optional<Kind> picture;
        bool unplugged;
    };
    // One mask can lead to several pictures: with Datecs, an unknown type gives Information, an
    // unplugged device Jack, and a matched audio reader the Datecs picture. With PinPlus and
    // Bluepad both supported, the Bluepad picture wins even for an attached PinPlus.
    const Case cases[] = {
        {ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeUnknown, false, Kind::Information, false},
        {ZUDReaderMaskPinPlus, ZUDReaderManagerReaderTypeUnknown, false, Kind::PinPlus, false},
        {ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeDeviceUnplugged, false, Kind::Jack, true},
        {ZUDReaderMaskPinPlus, ZUDReaderManagerReaderTypeDeviceUnplugged, false, Kind::PinPlus,
         true},
        {ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true, Kind::Datecs, false},
        {ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_B, false, Kind::Jack, false},
        {ZUDReaderMaskPinPlus, ZUDReaderManagerReaderTypePinPlus, false, Kind::PinPlus, false},
        {ZUDReaderMaskPinPlus | ZUDReaderMaskBluepad, ZUDReaderManagerReaderTypePinPlus, false,
         Kind::Bluepad, false},
        {ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeDeterminingReader, false, Kind::Jack,
         false},
    };
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeUnknown, false);
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " type " << c.type);
        readers->setSupportedReadersMask(c.mask);
        readers->setReaderType(c.type);
        // The call is made for each row, with null where nothing matches, so that the match set by
        // the fifth row is not carried into the sixth.
        payments->updateCurrentCheckoutReaderForCardReader(c.valid ? test::audioCardReader(c.type)
                                                                   : nullptr);
        // The row before ended in Unplugged, so passing through Reading first makes the second
        // call a real change of state in each row.
        change(ZUDReaderManagerReaderStateReading);
        change(ZUDReaderManagerReaderStateUnplugged);
        ASSERT_NE(picture(), nullptr);
        EXPECT_TRUE(isReaderPictureOfKind(picture(), *c.picture));
        // The state is Unplugged in each row by now, yet only the rows with the type
        // DeviceUnplugged expect true: the picture goes by the reader's type, not by its state.
        EXPECT_EQ(picture()->readerIsUnplugged(), c.unplugged);
        EXPECT_EQ(picture()->superview(), &vc->view());
        // The picture is the first subview and so lies behind the labels and buttons drawn after
        // it.
        EXPECT_EQ(vc->view().subviews().front().get(), picture());
    }
}

TEST_F(CardReaderScreenTest, AnUnchangedKindKeepsThePictureAndDeterminingShowsItsSpinner) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeDeviceUnplugged, false);
    show();
    // The address is kept to prove below that the same view is used on, not an equal one made
    // anew.
    auto* first = dynamic_cast<KLVCardReaderAnimationJackView*>(picture());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->activityIndicator());
    readers->setReaderType(ZUDReaderManagerReaderTypeDeterminingReader);
    // The screen is told directly, as no state change goes with the new type here. Unplugged and
    // determining both use the Jack picture, so only the spinner inside it may change.
    vc->updateReaderViewForReaderType(readers->readerType());
    EXPECT_EQ(picture(), first);
    ASSERT_TRUE(first->activityIndicator());
    EXPECT_TRUE(first->activityIndicator()->isAnimating());
}

// Buttons by situation: primary enabled (shown) or hidden, its title, the manual-entry button.
TEST_F(CardReaderScreenTest, TheButtonsFollowTheReaderSituation) {
    struct Case {
        const char* name;
        unsigned long mask;
        ZUDReaderManagerReaderType type;
        bool valid;
        ZUDReaderManagerReaderState state;
        bool nextEnabled;
        std::string title;
        bool manualEntry;
    };
    // The last row differs from the first by its audio reader type and its match. Though the
    // reader is unplugged in both, the match turns the title from Read to Next and keeps manual
    // entry disabled.
    const Case cases[] = {
        {"no reader", ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeDeviceUnplugged, false,
         ZUDReaderManagerReaderStateUnplugged, false, text("ZUDCardSwipeBottomButtonTitleRead"),
         true},
        {"DEZ+ unplugged", ZUDReaderMaskPinPlus, ZUDReaderManagerReaderTypeDeviceUnplugged, false,
         ZUDReaderManagerReaderStateUnplugged, false, text("PinPlusRetryCheckoutButtonTitle"),
         true},
        {"DEZ+ attached", ZUDReaderMaskPinPlus, ZUDReaderManagerReaderTypePinPlus, false,
         ZUDReaderManagerReaderStatePluggedIn, false, text("PinPlusRetryCheckoutButtonTitle"),
         false},
        {"audio reader", ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true,
         ZUDReaderManagerReaderStatePluggedIn, true, "Read the card", false},
        {"EMV audio reader", ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_B, true,
         ZUDReaderManagerReaderStatePluggedIn, true, "Read the card", false},
        {"audio reader unplugged", ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true,
         ZUDReaderManagerReaderStateUnplugged, false, text("ZUDCardSwipeBottomButtonTitleNext"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The situation is set before the screen exists, so this checks how the screen comes up,
        // not how it reacts to a change.
        attach(c.mask, c.type, c.valid, c.state);
        auto& screen = show({"manual_entry_button", "visa_payment_button"});
        EXPECT_EQ(screen.nextButton().isEnabled(), c.nextEnabled);
        EXPECT_EQ(screen.nextButton().isHidden(), !c.nextEnabled);
        // The title is compared for hidden buttons too: it must already be right when the button
        // comes back.
        EXPECT_EQ(screen.nextButton().title(platform::ui::ControlState::Normal), c.title);
        EXPECT_EQ(screen.minorButtonLeft().isEnabled(), c.manualEntry);
    }
}

TEST_F(CardReaderScreenTest, TheInstructionFollowsTheReaderState) {
    struct Case {
        ZUDReaderManagerReaderState state;
        bool valid;
        ZUDReaderManagerReaderType type;
        const char* key;
    };
    // Plugged in is not enough for the press-button text: the last two rows differ only in the
    // match, and without one the screen still asks for a reader to be inserted.
    const Case cases[] = {
        {ZUDReaderManagerReaderStateUnknown, true, ZUDReaderManagerReaderTypeAudioSCR_A,
         "CheckoutReaderScreenLabelTextInsertReader"},
        {ZUDReaderManagerReaderStateDeterminingReader, true, ZUDReaderManagerReaderTypeAudioSCR_A,
         "ZUDCardSwipeVC_CardLabelTextStartingReader"},
        {ZUDReaderManagerReaderStateReading, true, ZUDReaderManagerReaderTypeAudioSCR_A,
         "ZUDCardSwipeVC_CardLabelTextReading"},
        {ZUDReaderManagerReaderStateReadFailed, true, ZUDReaderManagerReaderTypeAudioSCR_A,
         "ZUDCardSwipeVC_CardLabelTextFailedReading"},
        {ZUDReaderManagerReaderStateUnplugged, true, ZUDReaderManagerReaderTypeAudioSCR_A,
         "CheckoutReaderScreenLabelTextInsertReader"},
        {ZUDReaderManagerReaderStatePluggedIn, false, ZUDReaderManagerReaderTypeAudioSCR_A,
         "CheckoutReaderScreenLabelTextInsertReader"},
        {ZUDReaderManagerReaderStatePluggedIn, true, ZUDReaderManagerReaderTypeAudioSCR_A,
         "ZUDCardSwipeVC_CardLabelTextPressButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Starting from Reading makes the change below a real one in each row except the one that
        // tests Reading itself.
        attach(ZUDReaderMaskDatecs, c.type, c.valid, ZUDReaderManagerReaderStateReading);
        show();
        change(c.state);
        EXPECT_EQ(vc->instructionLabel().text(), text(c.key));
    }
    // A read card arrives through the payment manager; its state changes nothing here.
    auto before = vc->instructionLabel().text();
    // The loop ended on the press-button text, and this must still be standing after the card
    // state.
    readers->setReaderState(ZUDReaderManagerReaderStateGotCard);
    host.runPending();
    EXPECT_EQ(vc->instructionLabel().text(), before);
}

TEST_F(CardReaderScreenTest, PinDeviceInstructionsOnTheAudioConnection) {
    attach(ZUDReaderMaskPinPlus, ZUDReaderManagerReaderTypeDeviceUnplugged, false,
           ZUDReaderManagerReaderStateUnplugged);
    show();
    EXPECT_EQ(vc->instructionLabel().text(), text("PinPlusCheckoutLabelPlugInReader"));
    // The same state that makes an audio reader show the starting text asks for the PIN device to
    // be switched on, because here the mask is PinPlus.
    change(ZUDReaderManagerReaderStateDeterminingReader);
    EXPECT_EQ(vc->instructionLabel().text(), text("PinPlusCheckoutLabelPowerOnReader"));
}

// A failed read of the audio reader shows its text for two seconds, then the press-button text.
TEST_F(CardReaderScreenTest, AFailedReadShowsItsTextForTwoSeconds) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    show();
    // The reader is back at PluggedIn right after the failure. Without the two-second hold, the
    // press-button text would replace the failure text before anyone could read it.
    change(ZUDReaderManagerReaderStateReading);
    change(ZUDReaderManagerReaderStateReadFailed);
    change(ZUDReaderManagerReaderStatePluggedIn);
    EXPECT_EQ(vc->instructionLabel().text(), text("ZUDCardSwipeVC_CardLabelTextFailedReading"));
    // 1900 ms and then 100 ms more pin the hold from both sides: the text must still be there at
    // 1.9 s and gone at 2.0 s.
    host.advance(1900ms);
    EXPECT_EQ(vc->instructionLabel().text(), text("ZUDCardSwipeVC_CardLabelTextFailedReading"));
    host.advance(100ms);
    EXPECT_EQ(vc->instructionLabel().text(), text("ZUDCardSwipeVC_CardLabelTextPressButton"));
    EXPECT_TRUE(vc->nextButton().isEnabled());
}

TEST_F(CardReaderScreenTest, AnUnknownReaderWithoutAMatchEnablesManualEntryOnly) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeUnknown, false,
           ZUDReaderManagerReaderStateReading);
    show({"manual_entry_button"});
    // The screen came up in Reading, so Unknown arrives as a change while the screen is already
    // up.
    change(ZUDReaderManagerReaderStateUnknown);
    // The flag goes on although the mask is Datecs, and it does not bring the primary button back
    // by itself.
    EXPECT_TRUE(vc->showPinPlusRetryButton());
    EXPECT_FALSE(vc->nextButton().isEnabled());
    EXPECT_TRUE(vc->nextButton().isHidden());
    EXPECT_TRUE(vc->minorButtonLeft().isEnabled());
}

TEST_F(CardReaderScreenTest, AnUnpluggedReaderStopsThePictureAndClearsTheRetryFlag) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeUnknown, false,
           ZUDReaderManagerReaderStateReading);
    show();
    change(ZUDReaderManagerReaderStateUnknown);
    // The flag must be on and the picture moving first, or the checks after unplugging would pass
    // without anything having been cleared or stopped.
    ASSERT_TRUE(vc->showPinPlusRetryButton());
    picture()->startAnimation();
    change(ZUDReaderManagerReaderStateUnplugged);
    EXPECT_FALSE(vc->showPinPlusRetryButton());
    ASSERT_NE(picture(), nullptr);
    EXPECT_FALSE(picture()->isAnimating());
}

// Unplugging hides the primary button, so the instruction moves down with the shrinking button
// area while the screen cross-dissolves: it shows once, at full strength, all the way.
TEST_F(CardReaderScreenTest, TheInstructionShowsOnceWhileTheButtonsChange) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    show({"manual_entry_button"});
    auto& label = vc->instructionLabel();
    // Lays out first, because a change of state may leave the new frames still to be worked out.
    // The frame is then converted from the label's superview to window coordinates, the ones the
    // snapshot is read in.
    auto inWindow = [&] {
        host.window().layoutIfNeeded();
        return label.superview()->convert(label.frame(), nullptr);
    };
    const auto before = inWindow();
    change(ZUDReaderManagerReaderStateUnplugged);
    ASSERT_TRUE(vc->nextButton().isHidden());
    // This is the place the label is going to, taken before the clock moves; the last check
    // compares it with the place after the animation.
    const auto after = inWindow();
    ASSERT_GT(after.y(), before.y()) << "the instruction moves down";
    // Rows of the window, from the instruction's old top to its new bottom, that hold grey
    // text; the darkest such grey. The fading primary button is blue, the picture above.
    struct Ink {
        // A higher value is lighter, so the search for the darkest grey starts at 255 and goes
        // down.
        int rows = 0;
        int darkest = 255;
    };
    // Scans the band from the old top to the new bottom of the label, so text at the old place,
    // the new place or between them is counted. Frame coordinates serve directly as pixel
    // positions, which needs a snapshot of one pixel per point.
    auto ink = [&] {
        auto picture = host.window().snapshot(1);
        Ink found;
        for (int y = int(before.y()); y < int(after.maxY()); ++y) {
            bool inked = false;
            for (int x = int(before.x()); x < int(before.maxX()); ++x) {
                auto p = picture->pixelAt(x, y);
                // Grey has nearly equal red and blue: 120 and 125 differ by 5 and count, while a
                // blue button pixel with 40 and 200 differs by 160 and is left out. Red from 200
                // up is taken as background.
                if (std::abs(p.r - p.b) < 20 && p.r < 200) {
                    inked = true;
                    found.darkest = std::min<int>(found.darkest, p.r);
                }
            }
            found.rows += inked ? 1 : 0;
        }
        return found;
    };
    std::vector<Ink> frames;
    // Twelve steps of 50 ms cover 600 ms; the last frame is taken as the label at rest and the
    // others are measured against it.
    for (int frame = 1; frame <= 12; ++frame) {
        host.advance(50ms);
        frames.push_back(ink());
    }
    const Ink still = frames.back();
    // If the scan found no text at all, the comparisons below would hold for empty frames, so some
    // rows of ink are required first.
    ASSERT_GT(still.rows, 5);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << (i + 1) * 50 << " ms");
        // An old and a new copy of the label at different heights would ink more rows than one
        // label at rest; one extra row is tolerated.
        EXPECT_LE(frames[i].rows, still.rows + 1) << "one instruction";
        // Half-faded text is lighter, so its darkest grey would rise above that of the resting
        // label by more than the 10 allowed.
        EXPECT_LE(frames[i].darkest, still.darkest + 10) << "at full strength";
    }
    EXPECT_EQ(inWindow(), after);
}

// The container is 142 points less each hidden row (its height and 10); the picture fills the
// space between the summary bar and the container.
TEST_F(CardReaderScreenTest, TheButtonsContainerLosesEachHiddenRow) {
    struct Case {
        std::vector<std::string> buttons;
        bool nextEnabled;
        double height;
    };
    // Two rows can go: the primary button's and the one shared by the server's buttons. A single
    // server button keeps the shared row, so {"visa_payment_button"} without a primary button
    // loses one row, and no buttons at all loses two.
    const double row = KLVPaymentCardReaderVC::kButtonHeight + 10;
    const Case cases[] = {
        {{"manual_entry_button", "visa_payment_button"}, true, 142},
        {{"manual_entry_button", "visa_payment_button"}, false, 142 - row},
        {{}, true, 142 - row},
        {{}, false, 142 - 2 * row},
        {{"visa_payment_button"}, false, 142 - row},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons.size());
        // The wanted state of the primary button is passed as the match: without a matched reader
        // the button is hidden, and its row with it.
        attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, c.nextEnabled);
        auto& screen = show(c.buttons);
        auto frame = screen.buttonsContainerView().frame();
        EXPECT_DOUBLE_EQ(frame.height(), c.height);
        EXPECT_DOUBLE_EQ(frame.maxY(), screen.view().bounds().height());
        // The summary bar is measured without its flap; together with the top inset this is where
        // the picture has to begin.
        auto top = container->transactionSummaryViewHeightIncludingFlap(false) +
                   topLayoutInset_NRV(screen);
        ASSERT_NE(screen.cardReaderAnimationView(), nullptr);
        auto pictureFrame = screen.cardReaderAnimationView()->frame();
        EXPECT_DOUBLE_EQ(pictureFrame.y(), top);
        EXPECT_DOUBLE_EQ(pictureFrame.maxY(), frame.y());
    }
}

TEST_F(CardReaderScreenTest, OneServerButtonTakesBothPlaces) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    auto& screen = show({"visa_payment_button"});
    ASSERT_TRUE(screen.screen());
    EXPECT_TRUE(screen.minorButtonLeft().isHidden());
    ASSERT_FALSE(screen.minorButtonRight().isHidden());
    // Within this test the name means the bounds of the button area and hides the fixture's
    // navigation container.
    auto container = screen.buttonsContainerView().bounds();
    EXPECT_DOUBLE_EQ(screen.minorButtonRight().frame().x(), 10);
    // Ten points stay free on both sides, so a button area 320 wide would give a button 300 wide.
    EXPECT_DOUBLE_EQ(screen.minorButtonRight().frame().width(), container.width() - 20);
    EXPECT_EQ(screen.minorButtonRight().title(platform::ui::ControlState::Normal), "Pay by link");

    ASSERT_TRUE(driver.tap(screen.minorButtonRight()));
    // The screen does not act on the server's button itself; it passes the button's reference on
    // to the step controller.
    EXPECT_EQ(step->handledButtonRefs, std::vector<std::string>{"visa_payment_button"});
}

TEST_F(CardReaderScreenTest, TheWalkthroughButtonComesFiveSecondsLater) {
    attach(ZUDReaderMaskPinPlus, ZUDReaderManagerReaderTypeDeviceUnplugged, false,
           ZUDReaderManagerReaderStateUnplugged);
    show();
    // Empties the place first, so that the button found at the end must have been put there after
    // this point.
    vc->navigationItem().setRightBarButtonItem(nullptr);
    vc->showPinPlusWalkthroughButtonIfNeeded();
    // 4.9 s and then 0.1 s more: the button must be missing just before the fifth second and
    // present when it is reached.
    host.advance(4900ms);
    EXPECT_FALSE(vc->navigationItem().rightBarButtonItem());
    host.advance(100ms);
    EXPECT_TRUE(vc->navigationItem().rightBarButtonItem());
}

// Without the microphone the audio readers cannot work: the instructions cover the screen
// under the summary bar, and closing them ends the checkout.
TEST_F(CardReaderScreenTest, MicrophoneInstructionsCoverTheScreenAndCloseTheCheckout) {
    // Has to come before show(), since the instructions are expected as soon as the screen is up.
    defaults.setBool(false, kZUDReaderManagerDidAllowMicrophoneUsage);
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    show();
    auto* modal = dynamic_cast<KLVInstructionsView*>(vc->modalView());
    ASSERT_NE(modal, nullptr);
    auto top =
        container->transactionSummaryViewHeightIncludingFlap(false) + topLayoutInset_NRV(*vc);
    // The cover begins below the summary bar and reaches the bottom edge, so the amount stays in
    // sight while the buttons do not.
    EXPECT_DOUBLE_EQ(modal->frame().y(), top);
    EXPECT_DOUBLE_EQ(modal->frame().maxY(), vc->view().bounds().height());
    ASSERT_TRUE(driver.tap(*modal->buttonBottom()));
    host.advance(1s);
    EXPECT_EQ(step->directives, std::vector<std::string>{"dismiss"});
}

// The latch goes on with the transaction and stays on; it takes the way back away.
TEST_F(CardReaderScreenTest, TheLatchOnlyEverTurnsOn) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    show();
    // Puts a button in the bar so that its removal by the latch can be seen.
    vc->navigationItem().setRightBarButtonItem(
        std::make_shared<platform::ui::BarButtonItem>(platform::ui::SystemItem::Done, nullptr));
    vc->setRejectStartingCheckout(true);
    // Switching off is ignored: once a transaction may be under way, nothing on this screen may
    // open the way to a second start.
    vc->setRejectStartingCheckout(false);
    EXPECT_TRUE(vc->rejectStartingCheckout());
    EXPECT_TRUE(vc->navigationItem().hidesBackButton());
    EXPECT_FALSE(vc->navigationItem().rightBarButtonItem());
    EXPECT_TRUE(vc->navigationItemShouldHideBackButton());
    EXPECT_TRUE(picture()->checkoutIsInProgress());

    // Back on screen, nothing is reset and nothing starts.
    vc->setLastCardRead(test::readerCard(), payments->currentCheckoutReader());
    // Plays the return to the screen by hand. The card set just before must survive it, and the
    // start check that follows must not lead to a new screen while the latch is on.
    vc->viewWillAppear(false);
    vc->checkForReaderCommunicationAndProceedToCheckout();
    EXPECT_TRUE(vc->lastCardRead());
    EXPECT_TRUE(step->firstScreenKeys.empty());
}

// A state machine of an earlier attempt still marked running holds the start back; the
// screen looks again every half second.
TEST_F(CardReaderScreenTest, AStaleStateMachineIsRecheckedEveryHalfSecond) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_B, true);
    show();
    payments->setStateMachineIsRunning(true);
    ASSERT_TRUE(driver.tap(vc->nextButton()));
    // The tap at 0 ms finds the old machine running, and so do the rechecks at 500 and 1000 ms.
    // The mark is cleared at 1200 ms, nothing has happened yet at 1400 ms, and the recheck at 1500
    // ms starts the checkout and sets the latch.
    host.advance(1200ms);
    EXPECT_FALSE(vc->rejectStartingCheckout());
    payments->setStateMachineIsRunning(false);
    host.advance(200ms);
    EXPECT_FALSE(vc->rejectStartingCheckout());
    host.advance(100ms);
    EXPECT_TRUE(vc->rejectStartingCheckout());
}

// The double-charge guard, by the age of a matching last transaction.
TEST_F(CardReaderScreenTest, TheDoubleChargeGuardAsksOnlyWithinTheHour) {
    struct Case {
        std::optional<std::chrono::seconds> age;
        std::string lastDigits;
        std::optional<std::string> message;
    };
    auto asked = [](const std::string& minutes) {
        return "This card was charged the same amount " + minutes +
               " minutes ago. Charge it again?";
    };
    // Minutes are rounded up: 58 min 30 s reads as 59 and 30 s as 1. An age of 59 min 1 s would
    // round to 60 and is no longer asked about. Other last digits mean another card and raise no
    // question, whatever the age.
    const Case cases[] = {
        {58min + 30s, "0002", asked("59")},
        {59min + 1s, "0002", std::nullopt},
        {30s, "0002", asked("1")},
        {30s, "9999", std::nullopt},
        {std::nullopt, "0002", text("KLVCheckoutDoubleChargeAlertMessageNoTime")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.value_or("no question"));
        attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
        show();
        // After show(), because that call made the container which takes the summary.
        setSummary(c.age, "12.50", c.lastDigits);
        // Hands the card over the way the payment manager does when a read succeeds, so no reader
        // is needed.
        vc->paymentManagerGotCard(*payments, test::readerCard());
        // The latch is on even before the question is answered, so a second card or press cannot
        // start another charge behind the alert.
        EXPECT_TRUE(vc->rejectStartingCheckout());
        host.runPending();
        auto* alert = driver.visibleAlert();
        if (!c.message) {
            EXPECT_EQ(alert, nullptr);
            EXPECT_TRUE(vc->presentedSignature()) << "went on to the signature";
            continue;
        }
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), text("KLVCheckoutDoubleChargeAlertTitle"));
        EXPECT_EQ(alert->message(), *c.message);
        // Cancelling ends the whole checkout and forgets the card; it does not go back to reading.
        ASSERT_TRUE(driver.pressAlertButton(text("Cancel")));
        host.advance(1s);
        EXPECT_EQ(step->directives, std::vector<std::string>{"dismiss"});
        EXPECT_FALSE(vc->lastCardRead());
        // The old recorder already holds a "dismiss", and the next row that asks expects exactly
        // one, so the next show() gets an empty recorder.
        step = std::make_shared<test::CardReaderStepController>();
    }
}

TEST_F(CardReaderScreenTest, ConfirmingTheGuardGoesOnToTheSignature) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    show();
    setSummary(10min);
    vc->paymentManagerGotCard(*payments, test::readerCard());
    host.runPending();
    ASSERT_TRUE(driver.pressAlertButton(text("ZUDCartVC_CheckoutButtonTitle")));
    host.advance(1s);
    auto signature = vc->presentedSignature();
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->cardLabel1().text(),
              test::readerCard()->cardComponents()->cardnumberFormattedMasked);
    EXPECT_EQ(signature->cardLabelHolder().text(), "MAX MUSTER");
    EXPECT_EQ(signature->titleLabelTotal().text(), vc->stringForSignatureTopLabel());
    // The signature is presented by the navigation container and not by the reader screen, so the
    // screen's own link must be empty.
    EXPECT_EQ(vc->presentedViewController(), nullptr);
    EXPECT_EQ(container->presentedViewController(), signature);
}

// Cards that cannot be charged leave the screen ready for another read.
TEST_F(CardReaderScreenTest, ARefusedCardKeepsTheScreenReady) {
    // The title is compared only for the row that names one; the expired card just has to raise
    // some alert.
    struct Case {
        const char* name;
        std::shared_ptr<NRVJSCard> card;
        std::string alert;
    };
    const Case cases[] = {
        {"blocked scheme", test::readerCard("5100 00** **** 0008"), "Card refused"},
        {"expired", test::readerCard("4000 00** **** 0002", "19"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
        show();
        vc->paymentManagerGotCard(*payments, c.card);
        auto title = alertTitle();
        ASSERT_TRUE(title);
        if (!c.alert.empty()) {
            EXPECT_EQ(*title, c.alert);
        }
        // Unlike a card that goes on to the guard or the signature, a refused one must not set the
        // latch, since nothing could ever turn it off for the next read.
        EXPECT_FALSE(vc->rejectStartingCheckout());
        EXPECT_TRUE(vc->nextButton().isEnabled());
        EXPECT_FALSE(vc->presentedSignature());
        // The alert is closed before the next row, which would otherwise find it still showing.
        ASSERT_TRUE(driver.pressAlertButton(size_t{0}));
        host.advance(1s);
    }
}

TEST_F(CardReaderScreenTest, TheCardIsForgottenWhenTheScreenGoes) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    show();
    // An expired card is refused but still remembered, which gives a held card without a signature
    // screen on top.
    vc->paymentManagerGotCard(*payments, test::readerCard("4000 00** **** 0002", "19"));
    host.runPending();
    ASSERT_TRUE(vc->lastCardRead());
    ASSERT_TRUE(driver.pressAlertButton(size_t{0}));
    // Called by hand, so the forgetting is tied to the screen going away and not to the closing of
    // the alert.
    vc->viewWillDisappear(false);
    EXPECT_FALSE(vc->lastCardRead());
}

// The screen shows the reader's state itself, so the plug-in notices keep quiet while it is up;
// the app's own switch for them is left as the app set it.
TEST_F(CardReaderScreenTest, ThePlugInNoticesKeepQuietOnlyWhileTheScreenIsUp) {
    // Set to off, the opposite of its default, so that a screen which turned the app's switch on
    // when leaving would be caught.
    tooltips.on = false;
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    show();
    EXPECT_FALSE(tooltips.showing);
    vc->viewWillDisappear(false);
    EXPECT_TRUE(tooltips.showing);
    EXPECT_FALSE(tooltips.on);
}

// After the latch the overlay steps aside for the bottom spinner and lets the screens that
// follow be used; stopping dismisses it even then.
TEST_F(CardReaderScreenTest, TheHiddenOverlayBlocksNothingAndStoppingDismissesIt) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_B, true);
    show();
    vc->startActivityIndicator();
    ASSERT_NE(vc->networkActivityView(), nullptr);
    EXPECT_TRUE(vc->networkActivityView()->didDisableOutsideUserInteractionOnWindow());
    // Kept to show that the second start below uses the same overlay and does not put another one
    // over the window.
    auto* first = vc->networkActivityView();
    vc->setRejectStartingCheckout(true);
    // The same call has another effect once the latch is on: the overlay is hidden and gives the
    // window back to the user, and the spinner at the bottom shows the progress instead.
    vc->startActivityIndicator();
    EXPECT_EQ(vc->networkActivityView(), first);
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(first->didDisableOutsideUserInteractionOnWindow());
    EXPECT_TRUE(vc->bottomActivityIndicator().isAnimating());
    // The overlay is hidden at this point but still held, so stopping has to let go of it as well
    // as halt the bottom spinner.
    vc->stopActivityIndicator();
    EXPECT_EQ(vc->networkActivityView(), nullptr);
    EXPECT_FALSE(vc->bottomActivityIndicator().isAnimating());
}

TEST_F(CardReaderScreenTest, TheStateMachineTextsComeFromTheScreensMessages) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_B, true);
    show({}, {{"insert_card", "Insert the card"}, {"empty", ""}});
    vc->displayStringForKey("insert_card");
    EXPECT_EQ(vc->instructionLabel().text(), "Insert the card");
    vc->displayStringForKey("empty");
    // The messages have no such key, so the label keeps the text it had and does not go blank or
    // show the key.
    vc->displayStringForKey("no_card_inserted");
    EXPECT_EQ(vc->instructionLabel().text(), "Insert the card");
}

// The total on the signature screen, with installments only where the text can say so.
TEST_F(CardReaderScreenTest, TheSignatureTotalNamesInstallmentsFromTwo) {
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    show();
    auto total =
        payments->checkoutRequest()->formattedTotalAmountIncludingTipVerbose().value_or("");
    struct Case {
        Json params;
        std::string line;
    };
    // One installment is the same as paying at once, so only the total is shown; the number 3 adds
    // " in 3 installments". The string "3" adds nothing, because the value has to be a number.
    const Case cases[] = {
        {Json::object(), total},
        {{{"installments", 1}}, total},
        {{{"installments", 3}}, total + " in 3 installments"},
        {{{"installments", "3"}}, total},
    };
    for (const auto& c : cases) {
        // The parameters are read on each call, so the rows can share one screen.
        step->passThroughParams = c.params;
        EXPECT_EQ(vc->stringForSignatureTopLabel(), c.line) << c.params.dump();
    }
}

TEST_F(CardReaderScreenTest, ADirectDebitCardShowsOnlyItsLastSixCharacters) {
    struct Case {
        const char* signatureType;
        long style;
    };
    // The signature type of the checkout's reader decides the style: 2 for signature_elv, 1 for
    // signature_elv_long and 0 for an ordinary signature. Styles 1 and 2 shorten the card number
    // and show the direct debit text.
    const Case cases[] = {{"signature_elv", 2}, {"signature_elv_long", 1}, {"signature", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signatureType);
        attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
        show();
        auto card = test::readerCard();
        auto masked = card->cardComponents()->cardnumberFormattedMasked.value_or("");
        // Card and reader entry are set together and before makeSignatureVC(), which takes the
        // number from the one and the style from the other.
        vc->setLastCardRead(card, test::audioReaderEntry(c.signatureType));
        auto signature = vc->makeSignatureVC();
        EXPECT_EQ(signature->legalDisclaimerDisplayStyle(), c.style);
        EXPECT_EQ(signature->cardLabel1().text(),
                  KLVPaymentCardReaderVC::cardNumberTextForDisclaimerStyle(masked, c.style));
        EXPECT_EQ(signature->cardInfoDisplayAtBottom(), c.style == 0);
        if (c.style != 0) {
            EXPECT_EQ(signature->legalDisclaimerButton().currentTitle(),
                      ZUDSignatureVC::legalDisclaimerELV());
        }
    }
    struct Cut {
        std::string text;
        long style;
        std::string shown;
    };
    // Six characters are kept, not six bytes: the dot U+25CF takes three bytes in UTF-8, so a cut
    // by bytes would split it. One dot, the space and 0002 make six. A text of exactly six stays
    // whole, and style 0 cuts nothing.
    const Cut cuts[] = {
        {"\u25CF\u25CF\u25CF\u25CF \u25CF\u25CF\u25CF\u25CF 0002", 2, "\u25CF 0002"},
        {"DE12345678901234", 1, "901234"},
        {"123456", 2, "123456"},
        {"DE12345678901234", 0, "DE12345678901234"},
    };
    for (const auto& c : cuts) {
        EXPECT_EQ(KLVPaymentCardReaderVC::cardNumberTextForDisclaimerStyle(c.text, c.style),
                  c.shown);
    }
}

// The screen as the merchant sees it, against reviewed pictures.
TEST_F(CardReaderScreenTest, LooksAsReviewed) {
    struct Case {
        const char* reference;
        unsigned long mask;
        ZUDReaderManagerReaderType type;
        ZUDReaderManagerReaderState state;
        bool valid;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"cardreader-dez-unplugged",
         ZUDReaderMaskPinPlus,
         ZUDReaderManagerReaderTypeDeviceUnplugged,
         ZUDReaderManagerReaderStateUnplugged,
         false,
         {"manual_entry_button", "visa_payment_button"}},
        {"cardreader-audio-reading",
         ZUDReaderMaskDatecs,
         ZUDReaderManagerReaderTypeAudioSCR_A,
         ZUDReaderManagerReaderStateReading,
         true,
         {"manual_entry_button"}},
        {"cardreader-one-wide-button",
         ZUDReaderMaskDatecs,
         ZUDReaderManagerReaderTypeAudioSCR_A,
         ZUDReaderManagerReaderStatePluggedIn,
         true,
         {"visa_payment_button"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        attach(c.mask, c.type, c.valid, c.state);
        show(c.buttons);
        // Leaves one more second after show(), so that the picture is taken from a screen at rest.
        host.advance(1s);
        // The strip is filled in as the container lays out, which drawing does.
        const auto picture = host.snapshotPNG();
        EXPECT_EQ(container->paymentNavigationBar()->transactionSummaryLabelRight().text(),
                  "EUR 12.50");
        // The row's name is also the file name: cardreader-audio-reading is compared with
        // cardreader-audio-reading.png in the references folder. Renaming a row means renaming its
        // picture.
        EXPECT_TRUE(platform::ui::test::matchesReference(
            picture, std::string("payment/screens/tests/references/") + c.reference + ".png"));
    }
}

// Adds the digits from the right, doubling each second one and taking 9 off a double above 9; the
// number passes if the sum ends in 0. For 4111111111111111 the 4 gives 8, seven doubled ones give
// 14 and eight plain ones give 8, in all 30. The text must hold digits only, which the caller sees
// to.
bool passesLuhn(const std::string& digits) {
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        int d = digits[digits.size() - 1 - i] - '0';
        if (i % 2 == 1) {
            d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        }
        sum += d;
    }
    return sum % 10 == 0;
}

// Runs of 12 to 19 digits that pass the Luhn check: card numbers.
std::vector<std::string> cardNumbersIn(const std::string& output) {
    std::vector<std::string> found;
    std::string run;
    // The added space ends a run that reaches the very end of the output; without it that run
    // would never be checked.
    for (char c : output + ' ') {
        // The cast matters for bytes above 127, which may be negative as char and are then not
        // allowed as an argument of isdigit.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            run += c;
            continue;
        }
        // Each stretch of 12 to 19 digits within the run is tried, so a card number is also found
        // with other digits directly before or after it. In 4111111111111111 only the full 16
        // digits pass.
        for (size_t length = 12; length <= 19 && length <= run.size(); ++length) {
            for (size_t start = 0; start + length <= run.size(); ++start) {
                if (passesLuhn(run.substr(start, length)) &&
                    (found.empty() || found.back() != run)) {
                    // The whole run is recorded, not the stretch that passed. The comparison with
                    // the last entry keeps a run with several passing stretches from being listed
                    // more than once.
                    found.push_back(run);
                }
            }
        }
        run.clear();
    }
    return found;
}

// A card in the clear goes through the screen from the read to the charge: nothing it prints
// carries the number.
TEST_F(CardReaderScreenTest, NoCardNumberReachesTheOutput) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    attach(ZUDReaderMaskDatecs, ZUDReaderManagerReaderTypeAudioSCR_A, true);
    show();
    // The last digits 1111 and the amount match the card below, so the guard's question is part of
    // the path whose output is searched.
    setSummary(5min, "12.50", "1111");
    auto card = NRVJSCard::cardWithCardNumber("4111111111111111", "12", "39", std::nullopt);
    ASSERT_TRUE(card);
    vc->paymentManagerGotCard(*payments, card);
    host.runPending();
    EXPECT_TRUE(driver.pressAlertButton(text("ZUDCartVC_CheckoutButtonTitle")));
    host.advance(1s);
    auto signature = vc->presentedSignature();
    // A missing signature is only reported after the captured output has been collected; until
    // then this condition keeps the steps below from using it.
    if (signature) {
        signature->view();
        vc->signatureVCDidTapPay(*signature, nullptr, {{"gesture", {{{10, 10}, {20, 20}}}}},
                                 nullptr);
        // Waits until the charge has led to a next screen, then runs two more seconds so that
        // anything printed late is captured too.
        host.runUntil([&] { return !step->nextScreenRefs.empty(); });
        host.advance(2s);
    }
    auto output =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(signature);
    EXPECT_EQ(cardNumbersIn(output), std::vector<std::string>{});
    // Tries the search on a text that does hold a card number. Without this, an empty result above
    // could also mean that the search finds nothing at all.
    ASSERT_EQ(cardNumbersIn("card 4111111111111111."),
              std::vector<std::string>{"4111111111111111"});
    // After the charge the screen must not hold the card any longer.
    EXPECT_FALSE(vc->lastCardRead());
}

TEST(CardReaderLowBattery, CountsDetectionsInARowBelowTheWarningLevel) {
    struct Case {
        std::vector<std::optional<double>> levels;
        long count;
    };
    // A reading of 70 counts and one of 75 does not. A good level such as 80 sets the count back
    // to 0, while a detection without a level leaves it alone, so {70, nullopt} stays at 1.
    const Case cases[] = {
        {{70, 70, 70}, 3},
        {{70, 70, 80}, 0},
        {{70, std::nullopt}, 1},
        {{75}, 0},
    };
    for (const auto& c : cases) {
        // The count is static and this test has no fixture to clear it, so each row does so
        // itself; otherwise the 3 of the first row would run on into the second.
        KLVPaymentCardReaderVC::resetLowBatteryCount();
        for (auto level : c.levels) {
            KLVPaymentCardReaderVC::updateLowBatteryCount(level);
        }
        EXPECT_EQ(KLVPaymentCardReaderVC::lowBatteryCount(), c.count);
    }
}

} // namespace
} // namespace payment
