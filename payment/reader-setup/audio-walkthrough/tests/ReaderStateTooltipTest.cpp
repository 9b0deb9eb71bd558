// The plug-in and pull-out notices: which state changes show which picture, when they stay
// silent, the app's foreground and background, and the tooltip's timings on the test clock.
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/NRVToolTip.h"
#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "payment/reader-setup/audio-walkthrough/ZUDCardReaderStateUINotificationCenter.h"
#include "platform/ui/ApplicationLifecycle.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform;

const char* const kUnknown = kZUDReaderManagerReaderStateUnknown;
const char* const kDetermining = kZUDReaderManagerReaderStateDeterminingReader;
const char* const kUnplugged = kZUDReaderManagerReaderStateUnplugged;
const char* const kPluggedIn = kZUDReaderManagerReaderStatePluggedIn;
const char* const kReading = kZUDReaderManagerReaderStateReading;

// Reader changes and application events travel through two separate notification centres owned by
// the fixture, so a test can post either kind alone. The object under test is declared last and is
// therefore destroyed first, while both centres and the bluetooth flag still exist.
struct ReaderStateTooltips : ::testing::Test {
    ui::HeadlessHost host;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    NotificationCenter readerCentre;
    NotificationCenter appCentre;
    bool bluetooth = false;
    std::unique_ptr<ZUDCardReaderStateUINotificationCenter> centre;

    // Runs once for the suite, before the first fixture and its host are constructed.
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }

    void SetUp() override {
        host.setRootViewController(screen);
        // The callback captures the fixture and reads bluetooth at the moment it is called, so a
        // test can switch the flag after SetUp and affect the next change.
        centre = std::make_unique<ZUDCardReaderStateUINotificationCenter>(
            readerCentre, appCentre, [this] { return bluetooth; });
    }
    // The current tooltip is reached through static functions and does not belong to the fixture,
    // so one left up could be seen by the next test. Three seconds on the host's clock outlast the
    // 1.0 s fade-out.
    void TearDown() override {
        NRVToolTip::hideCurrentToolTip();
        host.advance(seconds(3));
    }

    // Posts one reader change with both state names as strings. Tests look at the tooltip directly
    // after this call, so they count on the notice being handled within post().
    void change(const std::string& from, const std::string& to) {
        Notification n{kZUDReaderManagerNotificationNameReaderChange, nullptr, {}};
        n.userInfo[kZUDReaderManagerNotificationKeyReaderStateFrom] = from;
        n.userInfo[kZUDReaderManagerNotificationKeyReaderStateTo] = to;
        readerCentre.post(n);
    }
    // The picture of the tip on screen, or none.
    ui::Image::Ptr shownPicture() {
        auto tip = NRVToolTip::currentToolTip();
        // Two conditions are needed: there may be no current tooltip, or there may be one that is
        // not showing. Both count as no picture.
        if (!tip || !NRVToolTip::isShowingToolTip()) {
            return nullptr;
        }
        return tip->topImageView().image();
    }
    void hideNow() {
        NRVToolTip::hideCurrentToolTip();
        // 1.5 s is longer than the 1.0 s fade-out, so nothing of the old tip is left when the next
        // change is posted.
        host.advance(seconds(1.5));
    }
};

TEST_F(ReaderStateTooltips, ShowTheRightPictureForEachChange) {
    const auto pluggedIn =
        kelvoSharedImageNamed(ZUDCardReaderStateUINotificationCenter::kPluggedInImage);
    const auto pluggedOut =
        kelvoSharedImageNamed(ZUDCardReaderStateUINotificationCenter::kPluggedOutImage);
    // Both pictures must load before the table is built. A null picture in a row means that
    // silence is expected, so a missing image would turn a row that wants a notice into one that
    // wants none.
    ASSERT_TRUE(pluggedIn);
    ASSERT_TRUE(pluggedOut);
    struct Case {
        const char* from;
        const char* to;
        ui::Image::Ptr picture;
    };
    // Leaving Unplugged shows the plug-in picture, even when the new state is Unplugged again.
    // Reaching Unplugged from a plugged-in state shows the pull-out picture, but coming from
    // Unknown it shows nothing. A plug-in that passes through Determining gives one notice:
    // Unplugged to Determining shows it, and Determining to PluggedIn stays silent.
    const Case cases[] = {
        {kUnplugged, kDetermining, pluggedIn}, {kUnplugged, kPluggedIn, pluggedIn},
        {kUnplugged, kUnplugged, pluggedIn},   {kPluggedIn, kUnplugged, pluggedOut},
        {kReading, kUnplugged, pluggedOut},    {kUnknown, kUnplugged, nullptr},
        {kDetermining, kPluggedIn, nullptr},   {kPluggedIn, kReading, nullptr},
        {kUnknown, kPluggedIn, nullptr},
    };
    for (const auto& c : cases) {
        change(c.from, c.to);
        host.runPending();
        auto shown = shownPicture();
        if (c.picture) {
            ASSERT_TRUE(shown) << c.from << " -> " << c.to;
            // Compares the encoded picture and not the pointer, so a separately loaded copy of the
            // same image also passes.
            EXPECT_EQ(shown->pngData(), c.picture->pngData()) << c.from << " -> " << c.to;
        } else {
            EXPECT_FALSE(shown) << c.from << " -> " << c.to;
        }
        // Clears the tip before the next row; otherwise a row expecting silence could find the
        // picture of the row before it.
        hideNow();
    }
}

TEST_F(ReaderStateTooltips, StaySilentWhenTheyShouldNot) {
    // A condition that mutes the notices, with the step that lifts it again. The undo must restore
    // the starting state fully, because the conditions are tried one after another on the same
    // object.
    struct Silence {
        const char* why;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    const Silence silences[] = {
        {"a Bluetooth reader", [&] { bluetooth = true; },
         [&] {
             bluetooth = false;
         }},
        {"disabled by the app", [&] { centre->setEnabled(false); },
         [&] {
             centre->setEnabled(true);
         }},
        {"the card reader screen is visible",
         [&] { centre->setShouldShowTooltipsForReaderStatusChanges(false); },
         [&] {
             centre->setShouldShowTooltipsForReaderStatusChanges(true);
         }},
    };
    for (const auto& s : silences) {
        s.apply();
        change(kPluggedIn, kUnplugged);
        EXPECT_FALSE(shownPicture()) << s.why;
        s.undo();
        // The second half is the control: once the condition is lifted a change shows a tip again,
        // which proves that the silence came from the condition and not from a notice that never
        // arrived.
        change(kUnplugged, kPluggedIn);
        EXPECT_TRUE(shownPicture()) << s.why << ", undone";
        hideNow();
    }

    Notification notStrings{kZUDReaderManagerNotificationNameReaderChange, nullptr, {}};
    // The old state is the number 5 while the new one is a proper name. A value of the wrong type
    // has to make the whole change ignored, not be read as some state.
    notStrings.userInfo[kZUDReaderManagerNotificationKeyReaderStateFrom] = 5;
    notStrings.userInfo[kZUDReaderManagerNotificationKeyReaderStateTo] = std::string(kPluggedIn);
    readerCentre.post(notStrings);
    EXPECT_FALSE(shownPicture()) << "state values that are not names";
}

TEST_F(ReaderStateTooltips, ChangesInTheBackgroundShowNothingOnReturn) {
    appCentre.post(ui::kApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(centre->isListeningForCardReaderChanges());
    // Both changes would show a picture if the object were listening. They are posted while it is
    // not, so neither may be kept and shown later.
    change(kPluggedIn, kUnplugged);
    change(kUnplugged, kPluggedIn);
    appCentre.post(ui::kApplicationWillEnterForegroundNotification);
    // A little time passes after the return so that a notice delayed until then would have a
    // chance to appear.
    host.advance(seconds(0.1));
    EXPECT_FALSE(shownPicture());

    // A second foreground notice with no background notice in between; listening has to survive
    // the repetition.
    appCentre.post(ui::kApplicationWillEnterForegroundNotification);
    change(kPluggedIn, kUnplugged);
    EXPECT_TRUE(shownPicture()) << "listening again, once";
}

// Fade in over 0.05 s, shown for 1.0 s, fade out over 1.0 s; a second change replaces the
// first at once.
TEST_F(ReaderStateTooltips, FadeOnTheTestClockAndASecondChangeReplacesTheFirst) {
    change(kPluggedIn, kUnplugged);
    // The tip is remembered here because the later checks follow it after it has left the current
    // slot.
    auto first = NRVToolTip::currentToolTip();
    ASSERT_TRUE(first);
    // The steps add up to 0.075, 0.925, 1.125, 1.625 and 2.225 s. Counted from the end of the
    // fade-in, the tip leaves the slot at 1.05 s and its view at 2.05 s; counted from the start,
    // at 1.0 and 2.0 s. The checks lie clear of both readings.
    host.advance(seconds(0.075));
    EXPECT_FALSE(first->isHidden()) << "faded in";
    host.advance(seconds(0.85));
    EXPECT_EQ(NRVToolTip::currentToolTip(), first) << "still up before 1.0 s";
    host.advance(seconds(0.2));
    EXPECT_NE(NRVToolTip::currentToolTip(), first) << "gone from the current slot after 1.0 s";
    host.advance(seconds(0.5));
    EXPECT_NE(first->superview(), nullptr) << "fading out";
    host.advance(seconds(0.6));
    EXPECT_EQ(first->superview(), nullptr) << "after the 1.0 s fade-out";

    change(kPluggedIn, kUnplugged);
    auto second = NRVToolTip::currentToolTip();
    // After 0.3 s the tip is past its fade-in and well before its 1.0 s are over, so the next
    // change meets a tip that is still up.
    host.advance(seconds(0.3));
    change(kUnplugged, kPluggedIn);
    auto third = NRVToolTip::currentToolTip();
    ASSERT_TRUE(third);
    EXPECT_NE(third, second) << "the second change replaces the first at once";
    EXPECT_EQ(
        third->topImageView().image()->pngData(),
        kelvoSharedImageNamed(ZUDCardReaderStateUINotificationCenter::kPluggedInImage)->pngData());
}

} // namespace
} // namespace payment
