/*
 * Tests the manager with a DEZ+ reader over Bluetooth LE, from waking a saved reader and following
 * link notifications to changing the reader's mode. Two transports are in play: the fixture's own,
 * which the command link reaches through the registry, and the process-wide shared one, which the
 * mode-change test connects. Both work on simulated radio, and a test moves them by settling the
 * queues or advancing the clock. The process's radio has to be in place before the shared
 * transport is first used, which a global test environment sees to.
 */
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/checkout/tests/readers/ProcessRadio.h"
#include "tools/dez-reader-sim/tests/BluetoothFixture.h"

#include <algorithm>

namespace payment {
namespace {

// The binary's one radio is made before any test (see ProcessRadio.h).
class ProcessRadio final : public ::testing::Environment {
public:
    void SetUp() override { (void)test::processRadio(); }
};
// Registered during static initialisation, so it is known before googletest runs its first test.
// Googletest takes ownership of the object and deletes it.
[[maybe_unused]] const auto* const processRadioEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProcessRadio);

// Joins the name, the process id and a counter that runs across names: in process 4711 the first
// call gives "saved-reader-4711-0" and the next one ends in "-4711-1". Readers of different tests,
// or of test processes that run at the same time, therefore do not share an identifier.
std::string uniqueIdentifier(const std::string& name) {
    static int made = 0;
    return name + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
}

// A manager of a merchant with a DEZ+ reader, its facade's link on the Bluetooth LE transport of
// the simulated radio, with the main queue on virtual time.
class ReaderManagerBluetooth : public dezsim::test::BluetoothFixture {
protected:
    // Builds from the inside out: the transport in the registry, the command link on the registry,
    // the facade on the link and the manager on the facade. The base goes first because it makes
    // the transport that is registered here. The registry holds it weakly, so it does not keep the
    // transport alive and gets null once that is gone.
    void SetUp() override {
        BluetoothFixture::SetUp();
        registry->registerTransport(KLVTransportTypeBluetooth,
                                    [weak = std::weak_ptr(manager)] { return weak.lock(); });
        commandLink = KLVCommandManager::create(registry, statistics);
        extraQueues.push_back(&commandLink->readerQueue());
        facade = KLVPinPlusReader::create(commandLink, statistics);
        auto made = readers.environment();
        made.pinPlusReader = facade.get();
        readers.makeManager(made);
        readerManager().setSupportedReadersMask(ZUDReaderMaskPinPlus);
    }
    void TearDown() override {
        // The manager was given a plain pointer to the facade. Members are destroyed in reverse
        // order of declaration, so the facade would go before the manager in readers; dropping the
        // manager here keeps that pointer valid for as long as it is held.
        readers.manager.reset();
        BluetoothFixture::TearDown();
    }

    // The base fixture's manager is the Bluetooth transport, so the manager under test goes by
    // this name.
    ZUDReaderManager& readerManager() { return *readers.manager; }

    // Connects the facade's shared transport to the reader, as the set-up screens do.
    bool connectShared(const std::string& identifier) {
        auto shared = KLVBluetoothManager::sharedManager();
        std::vector<KLVBluetoothManager::Reader> found;
        shared->startScanningForReadersWithMask(4, [&](auto readers, auto) { found = readers; });
        settle();
        shared->stopScanningForReaders();
        auto reader = std::find_if(found.begin(), found.end(), [&](const auto& r) {
            // The process's radio is shared between tests, so the reader is picked by its
            // identifier and not by its place in the list.
            return r->peripheralIdentifier() == identifier;
        });
        if (reader == found.end()) {
            ADD_FAILURE() << "the reader was not heard";
            return false;
        }
        // Starts as a failure, so that a connect block that is not called by the time the queues
        // settle counts as a failed connection.
        std::optional<platform::Error> error = readerError(KLVReaderErrorTransportFailure);
        shared->connectToReader(*reader, [&](auto, auto e) { error = e; });
        settle();
        EXPECT_FALSE(error) << (error ? error->description : "");
        return !error && shared->hasValidReaderConnection();
    }

    // Without a reader the configuration names the Bluetooth transport and no saved reader, which
    // is enough for the tests that do not wake one.
    static KLVPinPlusReaderConfiguration
    bluetoothConfiguration(std::shared_ptr<KLVBluetoothReader> reader = nullptr) {
        KLVPinPlusReaderConfiguration configuration;
        configuration.setTransportType(KLVTransportTypeBluetooth);
        configuration.setBluetoothReader(std::move(reader));
        return configuration;
    }

    testing::ManagerEnvironment readers;
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::shared_ptr<KLVCommandManager> commandLink;
    std::unique_ptr<KLVPinPlusReader> facade;
};

TEST_F(ReaderManagerBluetooth, AWakeWithoutAKnownPeripheralGoesToTheSavedReader) {
    const std::string identifier = uniqueIdentifier("saved-reader");
    addReader({.identifier = identifier, .kind = dezsim::DezBleKind::CSR});
    readerManager().setReaderConfiguration(bluetoothConfiguration(
        KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(identifier)));
    // The transport's central comes up powered before the wake.
    (void)manager->centralState();
    settle();
    ASSERT_EQ(manager->centralState(), platform::bluetooth::PowerState::PoweredOn);
    // The wake has to start without a current reader, or the check at the end could pass on one
    // that was there before.
    ASSERT_FALSE(readerManager().currentBluetoothReader());

    std::optional<bool> woken;
    readerManager().wakeReaderWithBlock([&](bool success, std::optional<platform::Error> error) {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        EXPECT_FALSE(error);
        woken = success;
    });
    // Moves the virtual clock one second at a time, up to ten, and stops at the answer. A wake
    // that is not answered leaves the optional empty, and the comparison with true then fails.
    for (int second = 0; second < 10 && !woken; ++second) {
        advance(1);
    }
    EXPECT_EQ(woken, true);
    ASSERT_TRUE(manager->currentBluetoothReader());
    EXPECT_EQ(manager->currentBluetoothReader()->peripheralIdentifier(), identifier);
}

TEST_F(ReaderManagerBluetooth, SettingUpTwiceLeavesOneObserverPerLinkNotification) {
    auto& notifications = readers.notifications;
    ASSERT_TRUE(readerManager().isBluetoothSupported());
    readerManager().setupForReaderConfiguration(bluetoothConfiguration());
    readerManager().setupForReaderConfiguration(bluetoothConfiguration());
    ASSERT_TRUE(readerManager().isConnectionTypeBluetooth());

    std::vector<std::string> states;
    const auto id = notifications.addObserver(
        kZUDReaderManagerNotificationNameReaderChange, [&](const platform::Notification& n) {
            const auto to = n.userInfo.find(kZUDReaderManagerNotificationKeyReaderStateTo);
            // This form of any_cast gives null for a value of another type and does not throw. A
            // missing or mistyped state is recorded as "(none)" and fails the comparison of the
            // whole list.
            const auto* name =
                to == n.userInfo.end() ? nullptr : std::any_cast<std::string>(&to->second);
            states.push_back(name ? *name : "(none)");
        });
    // Posted by hand, so the test needs no reader on the radio: what counts is how often the
    // manager reacts to one notification.
    notifications.post(payment::KLVReaderBluetoothNotificationDidConnect);
    settle();
    // A second observer would run the detection again: determining and plugged in twice.
    EXPECT_EQ(states, (std::vector<std::string>{kZUDReaderManagerReaderStateDeterminingReader,
                                                kZUDReaderManagerReaderStatePluggedIn}));
    states.clear();
    notifications.post(payment::KLVReaderBluetoothNotificationDidDisconnect);
    settle();
    EXPECT_EQ(states, std::vector<std::string>{kZUDReaderManagerReaderStateUnplugged});
    // The observer writes to the local list by reference, so it is removed before that list goes
    // out of scope.
    notifications.removeObserver(id);
}

TEST_F(ReaderManagerBluetooth, AModeChangeReachesTheConnectedReaderOnlyForAPinDevice) {
    auto shared = KLVBluetoothManager::sharedManager();
    extraQueues.push_back(&shared->queue());
    const std::string identifier = uniqueIdentifier("mode-change-reader");
    // This reader is put on the process's radio because changeBTMode acts on the shared transport,
    // which listens there and not on the fixture's own radio.
    dezsim::DezBleReader sim(test::processRadio(),
                             {.identifier = identifier, .kind = dezsim::DezBleKind::CSR});
    EXPECT_FALSE(readerManager().changeBTMode()) << "no reader connected";
    ASSERT_TRUE(connectShared(identifier));
    // Connecting may write to the same characteristic, so later counts are measured from here:
    // unchanged after the refused change, one more after the accepted one.
    const auto pairingWrites = sim.wakeWrites().size();

    readerManager().setSupportedReadersMask(ZUDReaderMaskDatecs);
    EXPECT_FALSE(readerManager().changeBTMode()) << "no PIN device in the mask";
    settle();
    EXPECT_EQ(sim.wakeWrites().size(), pairingWrites);

    readerManager().setSupportedReadersMask(ZUDReaderMaskPinPlus);
    EXPECT_TRUE(readerManager().changeBTMode());
    settle();
    const std::string request = "DEZ+ 5210042173f9a0c6e2";
    // Exactly one write is expected, holding the characters of the text with no terminator after
    // them.
    ASSERT_EQ(sim.wakeWrites().size(), pairingWrites + 1);
    EXPECT_EQ(sim.wakeWrites().back(), platform::Bytes(request.begin(), request.end()));
    // After half a second of virtual time the link is gone, and both the shared transport and the
    // manager have to say so.
    advance(0.5);
    EXPECT_FALSE(shared->currentBluetoothReader());
    EXPECT_FALSE(readerManager().bluetoothReaderIsConnected());
}

} // namespace
} // namespace payment
