#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "tools/dez-reader-sim/tests/BluetoothFixture.h"

namespace payment {
namespace {

using platform::bluetooth::SimulatedRadio;

// One radio for the whole binary, installed before any test: the shared Bluetooth LE transport,
// which the facade asks whether the radio is there, makes its central once for the process.
class ProcessRadio final : public ::testing::Environment {
public:
    void SetUp() override {
        radio_ = SimulatedRadio::create();
        radio_->useForNewCentrals();
        (void)KLVBluetoothManager::sharedManager()->centralState();
    }

private:
    // Kept to the end of the process, like the central made on it.
    std::shared_ptr<SimulatedRadio> radio_;
};
[[maybe_unused]] const auto* const processRadio =
    ::testing::AddGlobalTestEnvironment(new ProcessRadio);

std::string uniqueIdentifier(const std::string& name) {
    static int made = 0;
    return name + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
}

// A manager of a merchant with a DEZ+ reader, its facade's link on the Bluetooth LE transport of
// the simulated radio, with the main queue on virtual time.
class ReaderManagerBluetooth : public dezsim::test::BluetoothFixture {
protected:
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
        readers.manager.reset();
        BluetoothFixture::TearDown();
    }

    ZUDReaderManager& readerManager() { return *readers.manager; }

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
    ASSERT_FALSE(readerManager().currentBluetoothReader());

    std::optional<bool> woken;
    readerManager().wakeReaderWithBlock([&](bool success, std::optional<platform::Error> error) {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        EXPECT_FALSE(error);
        woken = success;
    });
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
