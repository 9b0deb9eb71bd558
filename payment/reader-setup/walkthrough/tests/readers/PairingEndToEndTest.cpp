/*
 * Runs the pairing walkthrough from scan to saved reader over the real reader manager, command
 * link and Bluetooth LE transport, with the radio and the reader simulated. Work passes between
 * the transport's queue, the link's queue and the main queue, so the fixture drains all three and
 * moves a virtual clock instead of sleeping. The radio and the transport are shared by the tests
 * in the process, while the manager, the facade and the stored defaults are examined per test. One
 * test pairs a reader, the other leaves without one, and both compare what is stored for the
 * merchant.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportRegistry.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/ZUDReaderDefaults.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/reader-setup/walkthrough/tests/WalkthroughHarness.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/NavigationController.h"
#include "tools/dez-reader-sim/DezBleReader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace payment::test {
namespace {

using platform::bluetooth::SimulatedRadio;

// One radio for the whole binary, installed before any test: the shared Bluetooth LE transport
// makes its central once for the process.
std::shared_ptr<SimulatedRadio>& processRadio() {
    // The holder is allocated once and not destroyed at exit, so the shared transport can still
    // use the radio during static destruction.
    static auto* radio = new std::shared_ptr<SimulatedRadio>();
    return *radio;
}

class ProcessRadio final : public ::testing::Environment {
public:
    void SetUp() override {
        processRadio() = SimulatedRadio::create();
        // The radio must be in place before the shared manager is first asked for its state,
        // because a central made earlier would not be on the simulated radio.
        processRadio()->useForNewCentrals();
        (void)KLVBluetoothManager::sharedManager()->centralState();
    }
};

// Initialised before main runs, which registers the environment in time for its SetUp to precede
// the first test. GoogleTest takes ownership of the object.
[[maybe_unused]] const auto* const installed =
    ::testing::AddGlobalTestEnvironment(new ProcessRadio);

constexpr const char* kMerchant = "MERCHANT1";

// The walkthrough over the real reader manager and DEZ+ facade, whose link runs on the shared
// Bluetooth LE transport of the simulated radio, with a simulated DEZ+ reader in range.
class PairingEndToEnd : public ::testing::Test, public payment::testing::ManagerEnvironment {
protected:
    void SetUp() override {
        // Registered before any configuration is set up, so that the command link can find the
        // Bluetooth transport by type.
        registry->registerTransport(KLVTransportTypeBluetooth,
                                    [] { return KLVBluetoothManager::sharedManager(); });
        auto made = environment();
        made.pinPlusReader = facade.get();
        // The manager listens on the default centre, the same one the login below is posted to and
        // the walkthrough's link is given.
        made.notifications = &platform::NotificationCenter::defaultCenter();
        makeManager(made);
        manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
        // Plays a merchant's login: mask and merchant code arrive by notification, after the
        // manager exists to hear them. The readers saved later are looked up under this merchant
        // code.
        platform::Notification login;
        login.name = kZUDReaderManagerNotificationNameWebServiceDidChangeReaderMask;
        login.userInfo[kZUDReaderManagerNotificationKeyReaderMask] = 1ul;
        login.userInfo[kZUDReaderManagerNotificationKeyMerchantCode] = std::string(kMerchant);
        platform::NotificationCenter::defaultCenter().post(login);
        settle();
    }
    void TearDown() override {
        // The transport outlives the fixture, so a connection left open would reach into the next
        // test.
        KLVBluetoothManager::sharedManager()->disconnectFromReader();
        settle();
    }

    // Runs the transport's and the link's queues and the main queue until none has work left.
    void settle() {
        // An empty sync returns once the work queued before it is done. That work may post to the
        // main queue, whose tasks may queue more in turn, so one quiet pass proves little: the
        // loop ends after 64 passes in a row without a main task, and any task sets the count back
        // to 0.
        for (int idle = 0; idle < 64;) {
            KLVBluetoothManager::sharedManager()->queue().sync([] {});
            commandLink->readerQueue().sync([] {});
            idle = platform::mainQueue().runOne() ? 0 : idle + 1;
        }
    }
    void advance(double seconds) {
        auto clock = host.loop().virtualClock();
        const auto end = clock->now() + platform::seconds(seconds);
        settle();
        // Goes from deadline to deadline rather than straight to the end, so a timer started by an
        // earlier one still fires at its own time. From 0, advance(4.6) with a timer due at 4 sets
        // the clock to 4 and settles; if that starts one for 8, the loop stops and the clock goes
        // to 4.6. A deadline exactly at the end is included.
        for (auto next = platform::mainQueue().nextDeadline(); next && *next <= end;
             next = platform::mainQueue().nextDeadline()) {
            // An overdue deadline lies before the present; the maximum keeps the clock from
            // running backwards.
            clock->set(std::max(*next, clock->now()));
            settle();
        }
        clock->set(end);
        settle();
    }

    platform::ui::HeadlessHost host{platform::ui::DeviceProfile::phone568()};
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    // The command link takes the registry and the statistics, and the facade takes the link, so
    // the declarations must stay in this order.
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::shared_ptr<KLVCommandManager> commandLink =
        KLVCommandManager::create(registry, statistics);
    std::unique_ptr<KLVPinPlusReader> facade = KLVPinPlusReader::create(commandLink, statistics);
};

TEST_F(PairingEndToEnd, ScanPickConnectRedetectShowKelvoAndKeepTheReader) {
    // The simulated reader is in range for the length of this test and is awake, so no step is
    // needed to wake it.
    dezsim::DezBleReader reader(*processRadio(), {.identifier = "walkthrough-dez",
                                                  .name = "DEZ+ 521004217",
                                                  .kind = dezsim::DezBleKind::CSR,
                                                  .startsAsleep = false});
    auto delegate = std::make_shared<RecordingWalkthroughDelegate>();
    auto link = std::make_shared<KLVWalkthroughReaderLinkStandard>(
        manager.get(), facade.get(), defaults.get(),
        &platform::NotificationCenter::defaultCenter());
    auto screen = KLVWalkthroughVC::walkthroughForProvider(
        std::make_shared<KLVWalkthroughProviderBTLE>(
            KLVWalkthroughDeviceProviderBTLE::create(link),
            [this] { return manager->supportedReadersMask(); }),
        delegate);
    host.setRootViewController(std::make_shared<platform::ui::NavigationController>(screen));
    settle();
    ASSERT_EQ(screen->state(), KLVWalkthroughStateScanning);

    // Past the end of the first cycle at 4 seconds, where found readers are shown, plus 0.6 for
    // the change of state.
    advance(4.6);
    ASSERT_EQ(screen->state(), KLVWalkthroughStateDevicesFound);
    auto carousel = screen->currentDeviceCarousel();
    ASSERT_TRUE(carousel);
    host.window().layoutIfNeeded();
    carousel->layoutIfNeeded();
    ASSERT_EQ(carousel->devices().size(), 1u);
    // The last three digits of the advertised name, 521004217, are what the merchant compares with
    // the device.
    EXPECT_EQ(carousel->devices()[0]->printedDeviceIdentifier(), "###217");
    ASSERT_TRUE(carousel->centeredIndexPath());

    screen->buttonSecondary().sendActions(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(screen->state(), KLVWalkthroughStateConnecting);
    // The time a real connect and redetect takes depends on the exchange with the reader, so the
    // test looks every half second and allows 20 * 0.5 = 10 seconds of virtual time.
    for (int i = 0; i < 20 && screen->state() == KLVWalkthroughStateConnecting; ++i) {
        advance(0.5);
    }
    ASSERT_EQ(screen->state(), KLVWalkthroughStateConnected);
    EXPECT_EQ(delegate->detections, std::vector<bool>{true});
    // The display text still has to travel over the link after the state has changed.
    advance(3);
    const auto lines = reader.reader().device().displayedLines;
    // Searches all lines shown, because the reader may have displayed others before or after.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Kelvo"), lines.end());

    screen->buttonPrimary().sendActions(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(delegate->finishes, (std::vector<std::pair<bool, bool>>{{true, false}}));
    // Read back from the defaults rather than the manager, which shows that the pairing was stored
    // and not just held in memory.
    const auto saved = ZUDReaderDefaults::savedCardReaderForMerchantCode(*defaults, kMerchant, 1);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->readerConfiguration());
    EXPECT_EQ(saved->readerConfiguration()->transportType(), KLVTransportTypeBluetooth);
    ASSERT_TRUE(saved->readerConfiguration()->bluetoothReader());
    EXPECT_EQ(saved->readerConfiguration()->bluetoothReader()->peripheralIdentifier(),
              "walkthrough-dez");
}

// A walkthrough left without a pairing gives the merchant's saved reader back, untouched.
TEST_F(PairingEndToEnd, TheSavedReaderSurvivesAWalkthroughThatEndsWithoutPairing) {
    KLVPinPlusReaderConfiguration configuration;
    configuration.setTransportType(KLVTransportTypeBluetooth);
    configuration.setBluetoothReader(
        KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier("merchants-reader"));
    // Setting the configuration up through the manager stores it, which gives the test a saved
    // reader to lose.
    manager->setupForReaderConfiguration(configuration);
    const auto key = ZUDReaderDefaults::cardReaderDefaultsKeyForMerchantCode(kMerchant, 1);
    const auto before = defaults->objectForKey(key);
    ASSERT_TRUE(before);

    auto delegate = std::make_shared<RecordingWalkthroughDelegate>();
    auto link = std::make_shared<KLVWalkthroughReaderLinkStandard>(
        manager.get(), facade.get(), defaults.get(),
        &platform::NotificationCenter::defaultCenter());
    auto screen = KLVWalkthroughVC::walkthroughForProvider(
        std::make_shared<KLVWalkthroughProviderBTLE>(KLVWalkthroughDeviceProviderBTLE::create(link),
                                                     [] { return 1ul; }),
        delegate);
    host.setRootViewController(std::make_shared<platform::ui::NavigationController>(screen));
    settle();
    // The stored entry does change while the walkthrough runs. The equality checked after leaving
    // therefore shows that it was put back, not that nobody touched it.
    EXPECT_FALSE(defaults->objectForKey(key) == before);
    // No simulated reader exists in this test, so the search runs through its twelve seconds and
    // finds nothing.
    advance(13);
    ASSERT_EQ(screen->state(), KLVWalkthroughStateNothingFound);
    screen->navigationItem().leftBarButtonItem()->trigger();
    EXPECT_EQ(delegate->finishes, (std::vector<std::pair<bool, bool>>{{false, false}}));
    // Compares the whole stored entry with the copy taken before, so a change in any part of it
    // would show, not just in the identifier.
    EXPECT_EQ(defaults->objectForKey(key), before);
    const auto saved = ZUDReaderDefaults::savedCardReaderForMerchantCode(*defaults, kMerchant, 1);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->readerConfiguration()->bluetoothReader()->peripheralIdentifier(),
              "merchants-reader");
}

} // namespace
} // namespace payment::test
