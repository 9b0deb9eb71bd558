/*
 * Exercises the device providers without a radio: a scripted link records what the Bluetooth
 * provider asks for and exposes its callbacks, which the tests call to play scan, connect and
 * redetect results. Time moves only when a test advances the headless loop, so delays can be
 * checked to the millisecond. The listener collects what the screen would hear. A Bluetooth
 * pairing runs from discovery through connection and a delayed redetection to a single connection
 * report. The Adyen provider and the mock are checked on their own at the end.
 */
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceMock.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProviderAdyen.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProviderBTLE.h"
#include "payment/reader-setup/walkthrough/tests/RecordingDeviceListener.h"
#include "payment/reader-setup/walkthrough/tests/ScriptedReaderLink.h"
#include "platform/dispatch/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace payment::test {
namespace {

using namespace std::chrono_literals;

// Members are built in the order of declaration and destroyed in reverse, so the loop and the link
// exist before the provider and outlive it.
class BluetoothDeviceProvider : public ::testing::Test {
protected:
    void SetUp() override {
        // The delegate is set before setup(), so a report made during setup would already be
        // heard.
        provider->setDelegate(listener);
        provider->setup();
    }

    platform::HeadlessLoop loop;
    std::shared_ptr<ScriptedReaderLink> link = std::make_shared<ScriptedReaderLink>();
    std::shared_ptr<KLVWalkthroughDeviceProviderBTLE> provider =
        KLVWalkthroughDeviceProviderBTLE::create(link);
    std::shared_ptr<RecordingDeviceListener> listener = std::make_shared<RecordingDeviceListener>();
    std::shared_ptr<KLVBluetoothReader> dezReader =
        scannedReader("peripheral-1", "DEZ+ 7F3", klvble::kServicePinPlus);
    std::shared_ptr<KLVBluetoothReader> airReader =
        scannedReader("peripheral-2", "Air 0A1", klvble::kServiceAir);

    // Runs one scan that finds just this reader and returns the provider's device for it. It
    // leaves the scan running, and at(0) throws if the report did not reach the list.
    KLVWalkthroughDeviceProviderDevice::Ptr found(const std::shared_ptr<KLVBluetoothReader>& r) {
        provider->startDiscovery();
        link->scanUpdate({r}, std::nullopt);
        return provider->discoveredDevices().at(0);
    }
};

TEST(BluetoothScanMask, FollowsTheMerchantsReaderMask) {
    struct Case {
        unsigned long readerMask;
        unsigned scanMask;
    };
    // The bits of the reader mask add up: 1 gives 4, 8 gives 10, and 9, which is 1 and 8 together,
    // gives 14, which is 4 | 10. Readers 2 and 16 contribute nothing to a Bluetooth scan.
    for (const Case c : {Case{1, 4}, Case{8, 10}, Case{9, 14}, Case{2, 0}, Case{16, 0}}) {
        EXPECT_EQ(KLVWalkthroughDeviceProviderBTLE::scanMaskForReaderMask(c.readerMask), c.scanMask)
            << c.readerMask;
    }
}

TEST_F(BluetoothDeviceProvider, ReportsReplaceTheListAndErrorsStillReachTheScreen) {
    // Has to be set before the scan starts, because the scan mask is recorded at that moment.
    link->readerMask = 9;
    provider->startDiscovery();
    ASSERT_EQ(link->scanMasks, std::vector<unsigned>{14});
    link->scanUpdate({dezReader, airReader}, std::nullopt);
    ASSERT_EQ(provider->discoveredDevices().size(), 2u);
    EXPECT_EQ(provider->discoveredDevices()[0]->type(), KLVWalkthroughDeviceTypePinPlus);
    // The identifier is three hash signs and the last three characters of the name: "DEZ+ 7F3"
    // becomes "###7F3".
    EXPECT_EQ(provider->discoveredDevices()[0]->printedDeviceIdentifier(), "###7F3");
    EXPECT_EQ(provider->discoveredDevices()[1]->type(), KLVWalkthroughDeviceTypeAir);

    // An empty report that carries an error still replaces the two readers found before, and the
    // error travels on to the listener.
    link->scanUpdate({}, platform::Error("com.kelvo.KLVPinPlusReader", 48));
    EXPECT_TRUE(provider->discoveredDevices().empty());
    ASSERT_EQ(listener->discoveries.size(), 2u);
    ASSERT_TRUE(listener->discoveries[1].error);
    EXPECT_EQ(listener->discoveries[1].error->code, 48);
}

// A scan the layer refuses because one is already running comes back as a report with its
// error, not as a crash or silence.
TEST_F(BluetoothDeviceProvider, ASecondScanIsRefusedWithError48) {
    provider->startDiscovery();
    provider->startDiscovery();
    // One report for two starts: the first start alone says nothing, the second brings the
    // refusal.
    ASSERT_EQ(listener->discoveries.size(), 1u);
    EXPECT_TRUE(listener->discoveries[0].error->is("com.kelvo.KLVPinPlusReader", 48));
}

TEST_F(BluetoothDeviceProvider, AConnectedDEZReaderIsRedetectedAfterATenthAndShowsKelvo) {
    const auto device = found(dezReader);
    provider->connectToDevice(device);
    ASSERT_EQ(link->connected, std::vector<KLVWalkthroughReaderLink::Reader>{dezReader});
    // The link must be up before the connect report arrives; a good report without a live link
    // ends in error 1, as the failure table below shows.
    link->linkUp = true;
    link->connectUpdate(dezReader, std::nullopt);
    // Redetection waits 100 ms after the connect report: nothing at 99, the request at 100.
    loop.advance(99ms);
    EXPECT_FALSE(link->redetectCompletion);
    loop.advance(1ms);
    ASSERT_TRUE(link->redetectCompletion);
    // The order matters here: the trial has begun before Bluetooth LE is selected, and redetection
    // comes last.
    EXPECT_EQ(link->log, (std::vector<std::string>{"begin trial", "bluetooth LE", "redetect"}));
    // Plays the reader's answer by hand; the connection is reported to the listener only after it.
    link->redetectCompletion(true, std::nullopt);
    EXPECT_EQ(link->displayed, (std::vector<std::pair<std::string, double>>{{"Kelvo", 0.0}}));
    ASSERT_EQ(listener->connections.size(), 1u);
    EXPECT_EQ(listener->connections[0].device, device);
    EXPECT_FALSE(listener->connections[0].error);
    EXPECT_EQ(link->disconnects, 0);
}

TEST_F(BluetoothDeviceProvider, AnAirReaderShowsNothingOnItsDisplay) {
    provider->connectToDevice(found(airReader));
    link->linkUp = true;
    link->connectUpdate(airReader, std::nullopt);
    // Redetection has to be requested first, since calling the completion before it is set would
    // throw.
    loop.advance(100ms);
    link->redetectCompletion(true, std::nullopt);
    EXPECT_TRUE(link->displayed.empty());
    ASSERT_EQ(listener->connections.size(), 1u);
    EXPECT_FALSE(listener->connections[0].error);
}

TEST_F(BluetoothDeviceProvider, FailuresDropTheLinkAndCarryTheLowerErrorOrError1) {
    struct Case {
        const char* what;
        std::optional<platform::Error> connectError;
        bool linkUp;
        bool redetects;
        std::optional<platform::Error> redetectError;
        long expected;
    };
    const platform::Error timeout("com.kelvo.KLVPinPlusReader", 19);
    // The rows fail at successive points. An error from the layer below keeps its code, 19 here,
    // whether it came from connecting or from redetecting; a failure without an error of its own
    // becomes 1.
    for (const Case& c : {
             Case{"connection error", timeout, true, false, std::nullopt, 19},
             Case{"no link after a good connection", std::nullopt, false, false, std::nullopt, 1},
             Case{"redetection without answer", std::nullopt, true, true, std::nullopt, 1},
             Case{"redetection error", std::nullopt, true, true, timeout, 19},
         }) {
        // All rows share one fixture, so the records of the previous row are cleared. A completion
        // left over from it would otherwise satisfy the redetection check below.
        listener->connections.clear();
        link->disconnects = 0;
        link->redetectCompletion = nullptr;
        provider->connectToDevice(found(dezReader));
        // found() started a scan; marking the link idle lets the found() of the next row start its
        // own.
        link->scanning = false;
        link->linkUp = c.linkUp;
        link->connectUpdate(dezReader, c.connectError);
        loop.advance(100ms);
        if (c.redetects) {
            ASSERT_TRUE(link->redetectCompletion) << c.what;
            link->redetectCompletion(false, c.redetectError);
        }
        ASSERT_EQ(listener->connections.size(), 1u) << c.what;
        ASSERT_TRUE(listener->connections[0].error) << c.what;
        EXPECT_EQ(listener->connections[0].error->code, c.expected) << c.what;
        // Each failure drops the link exactly once, even in the row where it never came up.
        EXPECT_EQ(link->disconnects, 1) << c.what;
    }
}

TEST_F(BluetoothDeviceProvider, AForeignDeviceGetsError2AtOnce) {
    const auto stranger = std::make_shared<KLVMockDevice>("test1");
    // The mock device was not made by this provider. The refusal comes within the call, without
    // advancing the loop, and nothing reaches the link.
    provider->connectToDevice(stranger);
    ASSERT_EQ(listener->connections.size(), 1u);
    EXPECT_EQ(listener->connections[0].device, stranger);
    EXPECT_TRUE(listener->connections[0].error->is(KLVWalkthroughDeviceProviderErrorDomain, 2));
    EXPECT_TRUE(link->connected.empty());
}

// The merchant's reader is stored only when the pairing succeeded with a live link; any other
// end gives the set-aside reader back.
TEST_F(BluetoothDeviceProvider, TheTrialIsCommittedOnlyWithALiveLink) {
    // With the link down this save leaves no trace in the log; the single "commit" comes from the
    // second save. "begin trial" is already there from the fixture's setup.
    provider->saveConnectedDeviceAsDefault();
    link->linkUp = true;
    provider->saveConnectedDeviceAsDefault();
    // With false the trial ends but the connected reader stays connected, hence no disconnect.
    provider->teardownAndDisconnect(false);
    EXPECT_EQ(link->log, (std::vector<std::string>{"begin trial", "commit", "end trial"}));
    EXPECT_EQ(link->disconnects, 0);
}

TEST_F(BluetoothDeviceProvider, ReportsAfterTheTeardownDoNothing) {
    provider->startDiscovery();
    // The callbacks are copied so that they can still be called after the teardown, as a late
    // radio event would.
    auto scan = link->scanUpdate;
    provider->connectToDevice(found(dezReader));
    auto connect = link->connectUpdate;
    // Counted just before the teardown, because found() starts a second scan and so adds reports
    // of its own.
    const size_t heard = listener->discoveries.size();
    provider->teardownAndDisconnect(false);
    scan({dezReader}, std::nullopt);
    // With a live link, a connect report that still counted would lead to a redetection, so its
    // absence shows that the report was dropped.
    link->linkUp = true;
    connect(dezReader, std::nullopt);
    // Far longer than the 100 ms delay, so a redetection still scheduled would have run by now.
    loop.advance(1s);
    link->setPoweredOn(false);
    EXPECT_EQ(listener->discoveries.size(), heard);
    EXPECT_TRUE(listener->connections.empty());
    EXPECT_TRUE(listener->availability.empty());
    EXPECT_FALSE(link->redetectCompletion);
    EXPECT_TRUE(provider->discoveredDevices().empty());
}

TEST_F(BluetoothDeviceProvider, RadioOffClearsTheListAndTellsTheScreen) {
    found(dezReader);
    link->setPoweredOn(false);
    EXPECT_TRUE(provider->discoveredDevices().empty());
    link->setPoweredOn(true);
    EXPECT_EQ(listener->availability, (std::vector<bool>{false, true}));
}

// Advertised names are outside input: control characters go, the length is bounded.
TEST(BluetoothDevice, AdvertisedNamesArePlainAndBounded) {
    struct Case {
        std::string advertised;
        std::string shown;
    };
    // The newline and the escape character go, but the printable "[2J" after them stays. 200
    // characters are cut to 64, and a byte that is not valid UTF-8 is removed without a
    // replacement, which leaves two spaces.
    for (const Case& c :
         {Case{"DEZ+ 7F3", "DEZ+ 7F3"}, Case{"Evil\n\x1b[2JName", "Evil[2JName"},
          Case{std::string(200, 'x'), std::string(64, 'x')}, Case{"bad \xff utf8", "bad  utf8"}}) {
        KLVWalkthroughDeviceBTLE device(scannedReader("p", c.advertised, klvble::kServicePinPlus));
        EXPECT_EQ(device.deviceName(), c.shown) << c.advertised;
    }
    // Two characters are too few for the three-character ending, so question marks take its place.
    KLVWalkthroughDeviceBTLE shortName(scannedReader("p", "ab", klvble::kServicePinPlus));
    EXPECT_EQ(shortName.printedDeviceIdentifier(), "###???");
}

TEST(AdyenDeviceProvider, IsNeverAvailableAndDoesNothing) {
    KLVWalkthroughDeviceProviderAdyen provider;
    auto listener = std::make_shared<RecordingDeviceListener>();
    provider.setDelegate(listener);
    provider.setup();
    provider.startDiscovery();
    // Even a connection request stays unanswered, unlike the Bluetooth provider, which reports
    // error 2 for a device it does not know.
    provider.connectToDevice(std::make_shared<KLVMockDevice>("x"));
    EXPECT_FALSE(provider.isAvailable());
    EXPECT_EQ(provider.compatibility(), KLVWalkthroughDeviceCompatibilityNoRadio);
    EXPECT_TRUE(provider.discoveredDevices().empty());
    EXPECT_FALSE(provider.isDiscovering());
    EXPECT_TRUE(listener->discoveries.empty());
    EXPECT_TRUE(listener->connections.empty());
}

TEST(DeviceMock, FindsThreeDevicesTwoSecondsAfterAScanStarts) {
    platform::HeadlessLoop loop;
    auto mock = std::make_shared<KLVWalkthroughDeviceMock>();
    auto listener = std::make_shared<RecordingDeviceListener>();
    mock->setDelegate(listener);
    mock->startDiscovery();
    loop.advance(std::chrono::milliseconds(1999));
    EXPECT_TRUE(listener->discoveries.empty());
    loop.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(listener->discoveries.size(), 1u);
    std::vector<std::string> names;
    for (const auto& d : listener->discoveries[0].devices) {
        names.push_back(d->deviceName());
        EXPECT_GE(d->type(), 1u);
        EXPECT_LE(d->type(), 3u);
        // Asks twice on purpose: the type may be any of three values, but it has to stay the same
        // for one device.
        EXPECT_EQ(d->type(), d->type());
        EXPECT_EQ(d->printedDeviceIdentifier().substr(0, 3), "###");
        EXPECT_EQ(d->printedDeviceIdentifier().size(), 6u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"test1", "test2", "test3"}));
    // The mock builds new device objects at each call, so two lists never share a pointer.
    EXPECT_NE(mock->discoveredDevices()[0], mock->discoveredDevices()[0]);
    EXPECT_TRUE(mock->isDiscovering());

    // Taken from the report and kept, since the check below compares pointers and a fresh list
    // would hold other objects.
    const auto device = listener->discoveries[0].devices[1];
    mock->connectToDevice(device);
    loop.advance(std::chrono::seconds(2));
    ASSERT_EQ(listener->connections.size(), 1u);
    EXPECT_EQ(listener->connections[0].device, device);
    EXPECT_FALSE(listener->connections[0].error);
}

} // namespace
} // namespace payment::test
