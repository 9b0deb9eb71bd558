// The audio walkthrough's choice of the next screen, for every completed screen and outcome,
// asked of the walkthrough itself over a scripted reader manager.
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughPinPlusAudioViewController.h"
#include "payment/reader-setup/audio-walkthrough/tests/support/ScriptedReaderAccess.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using test::ScriptedReaderAccess;

// One row of the table. The first four fields prepare the scripted reader manager, completed and
// success are the two arguments of the question, and expected is the answer. Rows are filled by
// position and three bools stand side by side, so a changed field order would still compile and
// silently give the rows another meaning.
struct Case {
    int64_t savedTransport;
    bool negotiated;
    bool microphoneAllowed;
    bool unplugged;
    long completed;
    bool success;
    long expected;
};

constexpr int64_t kVendor = KLVTransportTypeAudioSonavex;
constexpr int64_t kManchester = KLVTransportTypeAudioPPCom;
constexpr int64_t kBluetooth = KLVTransportTypeBluetooth;

// A fresh walkthrough is built for each row because asking for the next screen can change it: the
// test below shows a flag being spent by the question itself. With one shared walkthrough the rows
// would depend on their order.
TEST(AudioWalkthroughNextScreen, FollowsTheTableForEveryCompletedScreenAndOutcome) {
    // Rows that differ in one field show what decides. Screen 3 completed with success on
    // kManchester gives 6, and the same row with negotiated set gives 8. kBluetooth with success
    // also gives 6, because creation replaces that transport by the Manchester modem. On failure
    // the refused microphone outranks the missing reader: screen 2 while unplugged gives 1 without
    // the microphone and 2 with it. The completed values 42, 9 and -1 are no screens of the table
    // and still need an answer.
    const Case cases[] = {
        // Success: the Manchester modem negotiates first, unless its line is negotiated.
        {kManchester, false, true, false, 3, true, 6},
        {kManchester, true, true, false, 3, true, 8},
        {kVendor, false, true, false, 4, true, 8},
        {kBluetooth, false, true, false, 5, true, 6},
        {kManchester, false, false, true, 0, true, 6},
        // Failure without the microphone: screen 1 from anywhere.
        {kManchester, false, false, false, 0, false, 1},
        {kManchester, false, false, true, 2, false, 1},
        {kVendor, false, false, false, 7, false, 1},
        {kManchester, false, false, false, 42, false, 1},
        // Failure, by the completed screen.
        {kManchester, false, true, true, 0, false, 2},
        {kManchester, false, true, false, 0, false, 3},
        {kBluetooth, false, true, false, 0, false, 5},
        {kManchester, false, true, true, 2, false, 2},
        {kManchester, false, true, false, 2, false, 3},
        {kBluetooth, false, true, false, 2, false, 5},
        {kManchester, false, true, false, 1, false, 2},
        {kManchester, false, true, true, 1, false, 2},
        {kManchester, false, true, false, 3, false, 4},
        {kManchester, false, true, false, 5, false, 4},
        {kManchester, false, true, false, 4, false, 5},
        {kBluetooth, false, true, false, 4, false, 7},
        {kManchester, false, true, false, 6, false, 7},
        {kManchester, false, true, false, 7, false, 7},
        {kManchester, false, true, false, 8, false, 7},
        {kManchester, false, true, false, 9, false, 2},
        {kManchester, false, true, false, -1, false, 2},
    };
    for (const auto& c : cases) {
        auto readers = std::make_shared<ScriptedReaderAccess>(c.savedTransport);
        readers->saved.setHasFinishedSpeedNegotiation(c.negotiated);
        // The constructor copied saved into inUse before the negotiated flag was set, so the copy
        // is repeated. Without it readerConfiguration(), which returns inUse, would report the
        // line as not negotiated in the row that expects 8.
        readers->inUse = readers->saved;
        readers->microphoneAllowed = c.microphoneAllowed;
        // Microphone and plug state are set before create(), which already picks a first screen
        // from them.
        readers->state = c.unplugged ? ZUDReaderManagerReaderStateUnplugged
                                     : ZUDReaderManagerReaderStatePluggedIn;
        auto walkthrough = KLVWalkthroughPinPlusAudioViewController::create(readers);
        // All rows share this one expectation, so the message spells out the row's inputs to tell
        // which one failed.
        EXPECT_EQ(walkthrough->upcomingScreenTypeForCompletedScreenType(c.completed, c.success),
                  c.expected)
            << "transport " << c.savedTransport << " negotiated " << c.negotiated << " microphone "
            << c.microphoneAllowed << " unplugged " << c.unplugged << " completed " << c.completed
            << " success " << c.success;
    }
}

// After a non-audio start the mode check comes first and the volume check then gives up; the
// flag is spent, so the next failed volume check goes back to the mode check.
TEST(AudioWalkthroughNextScreen, AModeCheckFirstIsSpentAfterTheVolumeCheck) {
    auto readers = std::make_shared<ScriptedReaderAccess>(kBluetooth);
    auto walkthrough = KLVWalkthroughPinPlusAudioViewController::create(readers);
    EXPECT_EQ(walkthrough->currentScreenType(), 5) << "the first screen, chosen at creation";
    EXPECT_TRUE(walkthrough->enforceCheckModeStep());
    // Here screen 5 leads to 4 just as it does in the table, so the flag makes no difference yet
    // and is still set afterwards.
    EXPECT_EQ(walkthrough->upcomingScreenTypeForCompletedScreenType(5, false), 4);
    // This call does two things: it answers 7, where a start from an audio transport gets 5, and
    // it clears the flag. The same question two lines further down therefore gets the other
    // answer.
    EXPECT_EQ(walkthrough->upcomingScreenTypeForCompletedScreenType(4, false), 7);
    EXPECT_FALSE(walkthrough->enforceCheckModeStep());
    EXPECT_EQ(walkthrough->upcomingScreenTypeForCompletedScreenType(4, false), 5);
}

// The first screen is chosen before anything is detected, from what is stored.
TEST(AudioWalkthroughNextScreen, TheFirstScreenFollowsWhatIsStored) {
    struct Start {
        int64_t transport;
        bool microphoneAllowed;
        bool unplugged;
        long screen;
    };
    // The element type is written out because a range-for cannot deduce it from bare braces. The
    // rows give one reason each: a refused microphone starts on 1, an unplugged reader on 2, a
    // saved Bluetooth reader on 5, and a plugged-in audio reader on 3.
    for (const auto& s : {Start{kManchester, false, false, 1}, Start{kManchester, true, true, 2},
                          Start{kBluetooth, true, false, 5}, Start{kVendor, true, false, 3}}) {
        auto readers = std::make_shared<ScriptedReaderAccess>(s.transport);
        readers->microphoneAllowed = s.microphoneAllowed;
        readers->state = s.unplugged ? ZUDReaderManagerReaderStateUnplugged
                                     : ZUDReaderManagerReaderStatePluggedIn;
        auto walkthrough = KLVWalkthroughPinPlusAudioViewController::create(readers);
        EXPECT_EQ(walkthrough->currentScreenType(), s.screen) << "transport " << s.transport;
        EXPECT_TRUE(readers->onTrial) << "the stored configuration is only tried out";
        // Creation swaps a Bluetooth transport for the Manchester modem in the configuration in
        // use, since the walkthrough needs an audio line to try; an audio transport is kept as it
        // was.
        EXPECT_EQ(readers->inUse.transportType(),
                  s.transport == kBluetooth ? kManchester : s.transport);
    }
}

// Every screen of the table and nothing outside it.
TEST(AudioWalkthroughNextScreen, ScreensOutsideTheTableHaveNoContent) {
    auto walkthrough =
        KLVWalkthroughPinPlusAudioViewController::create(std::make_shared<ScriptedReaderAccess>());
    // 0 and 9 are the direct neighbours of the valid range 1 to 8, so an off-by-one in a lookup
    // would show here.
    for (long type : {0L, 9L, -3L}) {
        EXPECT_FALSE(walkthrough->titleForScreenType(type)) << type;
        EXPECT_TRUE(walkthrough->itemsForScreenType(type).empty()) << type;
        EXPECT_TRUE(walkthrough->buttonsForScreenType(type).empty()) << type;
    }
    // Indexed by screen number minus one: screen 7 reads buttons[6], which is 1. Screens 1, 2 and
    // 6 have no button.
    const size_t buttons[] = {0, 0, 1, 1, 1, 0, 1, 1};
    for (long type = 1; type <= 8; ++type) {
        EXPECT_TRUE(walkthrough->titleForScreenType(type)) << type;
        EXPECT_EQ(walkthrough->itemsForScreenType(type).size(), 1u) << type;
        EXPECT_EQ(walkthrough->buttonsForScreenType(type).size(), buttons[type - 1])
            << type << " (no support phone known: no call button)";
    }
}

} // namespace
} // namespace payment
