/*
 * Drives the manager with headset plug and unplug events and checks how it gets from a route to a
 * reader type. A plug-in puts the type at determining at once, and detection follows 400 ms later
 * on the loop, so the tests advance the loop's time before they look at the result. Tests either
 * hand the route to the manager directly or change the fake route and send the session
 * notification, which answers asynchronously. The recorded state changes show which steps were run
 * and in what order.
 */
#include "payment/checkout/tests/ReaderManagerFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using ReaderManagerRoute = ReaderManagerFixture;
using std::chrono::milliseconds;

TEST_F(ReaderManagerRoute, DetectsFourTenthsOfASecondAfterThePlugIn) {
    allowOnAudioJack(ZUDReaderMaskPinPlus);
    manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(true);
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeterminingReader);
    EXPECT_EQ(manager->lastAudioRouteState(), std::optional<bool>(true));
    EXPECT_TRUE(facade->hasValidAudioRouteBeforeiOS6());

    // 399 ms is one short of the delay, so the type must not have moved yet; the next single
    // millisecond completes the 400.
    loop.advance(milliseconds(399));
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeterminingReader);
    loop.advance(milliseconds(1));
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypePinPlus);
    EXPECT_EQ(changes.statesTo(),
              (std::vector<std::string>{kZUDReaderManagerReaderStateDeterminingReader,
                                        kZUDReaderManagerReaderStatePluggedIn}));
}

TEST_F(ReaderManagerRoute, TheSameRouteTwiceIsEvaluatedOnceAndAForcedOneAlwaysRuns) {
    allowOnAudioJack(ZUDReaderMaskPinPlus);
    manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(true);
    loop.advance(milliseconds(400));
    // The route equals the last one seen, so no detection starts and the count stays at the two
    // states of the first plug-in.
    manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(true);
    loop.advance(milliseconds(400));
    EXPECT_EQ(changes.statesTo().size(), 2u);

    // Forcing passes through unplugged first although the headset never left, which adds three
    // states to the two already heard.
    manager->forceUpdateReaderTypeForHeadSetChangeToPluggedIn(true);
    loop.advance(milliseconds(400));
    EXPECT_EQ(changes.statesTo(),
              (std::vector<std::string>{kZUDReaderManagerReaderStateDeterminingReader,
                                        kZUDReaderManagerReaderStatePluggedIn,
                                        kZUDReaderManagerReaderStateUnplugged,
                                        kZUDReaderManagerReaderStateDeterminingReader,
                                        kZUDReaderManagerReaderStatePluggedIn}));
}

TEST_F(ReaderManagerRoute, UnplugAndReplugWithinTheDelayDetectsOnTheRouteOfTheEnd) {
    allowOnAudioJack(ZUDReaderMaskPinPlus);
    manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(true);
    loop.advance(milliseconds(200));
    manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(false);
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeviceUnplugged);
    manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(true);
    // The first plug-in's 400 ms run out 200 ms into this advance and the second's at its end.
    // With both behind, the type has to match the headset that is plugged in now.
    loop.advance(milliseconds(400));
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypePinPlus);
}

TEST_F(ReaderManagerRoute, TheRouteIsAskedOffTheMainQueueAndEvaluatedOnIt) {
    allowOnAudioJack(ZUDReaderMaskPinPlus);
    routes->plugHeadset();
    manager->AVAudioSessionRouteChangeNotification();
    // The route is fetched off the main queue, so its result arrives at no fixed loop time; the
    // test waits for the stored route instead of advancing by a set delay.
    ASSERT_TRUE(loop.runUntil([&] { return manager->lastAudioRouteState() == true; }));
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeterminingReader);

    routes->unplug();
    manager->AVAudioSessionRouteChangeNotification();
    // An empty optional does not compare equal to false, so this waits for a route that was really
    // evaluated as unplugged.
    ASSERT_TRUE(loop.runUntil([&] { return manager->lastAudioRouteState() == false; }));
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeviceUnplugged);
    EXPECT_FALSE(facade->hasValidAudioRouteBeforeiOS6());
}

TEST_F(ReaderManagerRoute, AMerchantOnlyOnAdyenIgnoresTheRoute) {
    allowOnAudioJack(ZUDReaderMaskAdyen | ZUDReaderMaskPinPlus);
    manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(true);
    // The route is not even stored: the Adyen bit decides, even with the PinPlus bit beside it.
    EXPECT_FALSE(manager->lastAudioRouteState());
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeUnknown);
}

TEST_F(ReaderManagerRoute, ANewMaskWithAReaderForcesANewDetection) {
    allowOnAudioJack(ZUDReaderMaskPinPlus);
    manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(true);
    loop.advance(milliseconds(400));
    ASSERT_NE(manager->currentReader(), nullptr);
    // Forgetting the first detection leaves just the states that the new mask causes.
    changes.heard.clear();

    // The post itself already brings unplugged and determining, before any time passes; the reader
    // type follows after the usual 400 ms.
    centre.post(readerMaskNotification(1UL, std::any(std::string("M-1"))));
    EXPECT_EQ(changes.statesTo(),
              (std::vector<std::string>{kZUDReaderManagerReaderStateUnplugged,
                                        kZUDReaderManagerReaderStateDeterminingReader}));
    loop.advance(milliseconds(400));
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypePinPlus);
}

} // namespace
} // namespace payment::test
