#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "tools/dez-reader-sim/DezBleReader.h"

#include <algorithm>

namespace payment {
namespace {

using platform::bluetooth::SimulatedRadio;

// One radio for the whole binary: the shared Bluetooth LE transport, which the facade asks
// whether the radio is there, makes its central once and keeps it for the process.
std::shared_ptr<SimulatedRadio> processRadio() {
    static auto* radio = new std::shared_ptr<SimulatedRadio>(SimulatedRadio::create());
    (*radio)->useForNewCentrals();
    return *radio;
}

std::string uniqueIdentifier(const std::string& name) {
    static int made = 0;
    return name + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
}

// A manager of a merchant with a DEZ+ reader, its facade's link on a Bluetooth LE transport of
// its own, on the simulated radio, with the main queue on virtual time.
class ReaderManagerBluetooth : public ::testing::Test, public testing::ManagerEnvironment {
protected:
    void SetUp() override {
        radio = processRadio();
        transport = KLVBluetoothManager::create();
        registry->registerTransport(KLVTransportTypeBluetooth,
                                    [weak = std::weak_ptr(transport)] { return weak.lock(); });
        link = KLVCommandManager::create(registry, statistics);
        facade = KLVPinPlusReader::create(link, statistics);
        auto made = environment();
        made.pinPlusReader = facade.get();
        makeManager(made);
        manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
    }
    void TearDown() override {
        manager.reset();
        transport->stop();
        settle();
    }

    void settle() {
        for (int idle = 0; idle < 64;) {
            transport->queue().sync([] {});
            link->readerQueue().sync([] {});
            idle = platform::mainQueue().runOne() ? 0 : idle + 1;
        }
    }

    // Moves virtual time, letting everything react at each timer on the way.
    void advance(double seconds) {
        auto clock = loop.virtualClock();
        const auto end = clock->now() + platform::seconds(seconds);
        settle();
        for (auto next = platform::mainQueue().nextDeadline(); next && *next <= end;
             next = platform::mainQueue().nextDeadline()) {
            clock->set(std::max(*next, clock->now()));
            settle();
        }
        clock->set(end);
        settle();
    }

    static KLVPinPlusReaderConfiguration
    bluetoothConfiguration(std::shared_ptr<KLVBluetoothReader> reader = nullptr) {
        KLVPinPlusReaderConfiguration configuration;
        configuration.setTransportType(KLVTransportTypeBluetooth);
        configuration.setBluetoothReader(std::move(reader));
        return configuration;
    }

    platform::HeadlessLoop loop;
    std::shared_ptr<SimulatedRadio> radio;
    std::shared_ptr<KLVBluetoothManager> transport;
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::shared_ptr<KLVCommandManager> link;
    std::unique_ptr<KLVPinPlusReader> facade;
};

TEST_F(ReaderManagerBluetooth, AWakeWithoutAKnownPeripheralGoesToTheSavedReader) {
    const std::string identifier = uniqueIdentifier("saved-reader");
    dezsim::DezBleReader sim(*radio, {.identifier = identifier, .kind = dezsim::DezBleKind::CSR});
    manager->setReaderConfiguration(bluetoothConfiguration(
        KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(identifier)));
    // The transport's central comes up powered before the wake.
    (void)transport->centralState();
    settle();
    ASSERT_EQ(transport->centralState(), platform::bluetooth::PowerState::PoweredOn);
    ASSERT_FALSE(manager->currentBluetoothReader());

    std::optional<bool> woken;
    manager->wakeReaderWithBlock([&](bool success, std::optional<platform::Error> error) {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        EXPECT_FALSE(error);
        woken = success;
    });
    for (int second = 0; second < 10 && !woken; ++second) {
        advance(1);
    }
    EXPECT_EQ(woken, true);
    ASSERT_TRUE(transport->currentBluetoothReader());
    EXPECT_EQ(transport->currentBluetoothReader()->peripheralIdentifier(), identifier);
}

TEST_F(ReaderManagerBluetooth, SettingUpTwiceLeavesOneObserverPerLinkNotification) {
    if (!manager->isBluetoothSupported()) {
        GTEST_SKIP() << "the shared transport's central was made before the simulated radio";
    }
    manager->setupForReaderConfiguration(bluetoothConfiguration());
    manager->setupForReaderConfiguration(bluetoothConfiguration());
    ASSERT_TRUE(manager->isConnectionTypeBluetooth());

    std::vector<std::string> states;
    const auto id = notifications.addObserver(
        kZUDReaderManagerNotificationNameReaderChange, [&](const platform::Notification& n) {
            const auto to = n.userInfo.find(kZUDReaderManagerNotificationKeyReaderStateTo);
            const auto* name =
                to == n.userInfo.end() ? nullptr : std::any_cast<std::string>(&to->second);
            states.push_back(name ? *name : "(none)");
        });
    notifications.post(payment::KLVReaderBluetoothNotificationDidConnect);
    settle();
    // A second observer would run the detection again: determining and plugged in twice.
    EXPECT_EQ(states, (std::vector<std::string>{kZUDReaderManagerReaderStateDeterminingReader,
                                                kZUDReaderManagerReaderStatePluggedIn}));
    states.clear();
    notifications.post(payment::KLVReaderBluetoothNotificationDidDisconnect);
    settle();
    EXPECT_EQ(states, std::vector<std::string>{kZUDReaderManagerReaderStateUnplugged});
    notifications.removeObserver(id);
}

} // namespace
} // namespace payment
