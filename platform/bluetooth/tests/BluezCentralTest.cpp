/*
 * Drives a Central with the BlueZ backend against a mock of BlueZ and checks what its delegate and
 * completions receive. The fixture adds an adapter, a printer and a second device, then waits
 * until the central reports power. Tests trigger something through the central or the mock, then
 * run the loop until the Recorder or a local variable shows the result. connectPrinter must come
 * before discover, since discovery needs a connected peripheral.
 */
#include "platform/bluetooth/BluezCentralBackend.h"
#include "platform/bluetooth/Central.h"
#include "platform/bluetooth/tests/BluezMock.h"
#include "platform/dispatch/HeadlessLoop.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::bluetooth;

namespace {

constexpr const char* kAddress = "11:22:33:44:55:66";
// The object path contains kAddress with underscores for colons, and the two characteristic paths
// extend it, so these constants must change together.
constexpr const char* kDevicePath = "/org/bluez/hci0/dev_11_22_33_44_55_66";
constexpr const char* kWritePath = "/org/bluez/hci0/dev_11_22_33_44_55_66/service0010/char0011";
constexpr const char* kNotifyPath = "/org/bluez/hci0/dev_11_22_33_44_55_66/service0010/char0013";

// Stores delegate calls for the tests to wait on. The state starts as Unknown, so a wait for
// PoweredOn cannot pass before the central has reported.
struct Recorder : CentralDelegate {
    PowerState state = PowerState::Unknown;
    std::vector<Advertisement> heard;
    std::vector<std::shared_ptr<Peripheral>> connected;
    // One entry per disconnection; an entry without a value means the link ended without an error.
    std::vector<std::optional<Error>> disconnections;

    void centralDidUpdateState(Central&, PowerState s) override { state = s; }
    void centralDidDiscover(Central&, const std::shared_ptr<Peripheral>&,
                            const Advertisement& a) override {
        heard.push_back(a);
    }
    void centralDidConnect(Central&, const std::shared_ptr<Peripheral>& p) override {
        connected.push_back(p);
    }
    void centralDidDisconnect(Central&, const std::shared_ptr<Peripheral>&,
                              const std::optional<Error>& e) override {
        disconnections.push_back(e);
    }
};

// Scan, connect, discovery and writes run through the BlueZ backend against the mock.
class BluezCentral : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the fixture lets go of its central before the
    // mock and the loop end.
    HeadlessLoop loop{HeadlessLoop::Time::Real};
    BluezMock bluez;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<Central> central;

    void SetUp() override {
        // Stops here if the mock reports a failure, as the calls below need it.
        ASSERT_EQ(bluez.failure(), "");
        bluez.call("AddAdapter", std::string("hci0"), std::string("till"));
        bluez.call("AddPrinter", std::string("hci0"), std::string(kAddress), std::string("A"));
        // Gives the scan a device that the 18F0 filter has to leave out.
        bluez.call("AddDevice", std::string("hci0"), std::string("AA:BB:CC:DD:EE:FF"),
                   std::string("Not a printer"));
        central = Central::create(mainQueue(), recorder, std::make_unique<BluezCentralBackend>());
        // Scans and connections need a powered adapter, so no test starts before this report.
        ASSERT_TRUE(loop.runUntil([&] { return recorder->state == PowerState::PoweredOn; }));
    }

    // Waits for the advertisement first, so that the address is known when the peripheral is
    // retrieved. EXPECT is used because ASSERT returns without a value and does not compile in a
    // function that returns one; at(0) throws if nothing was retrieved.
    std::shared_ptr<Peripheral> connectPrinter() {
        central->scanForPeripherals({"18F0"});
        EXPECT_TRUE(loop.runUntil([&] { return !recorder->heard.empty(); }));
        auto peripheral = central->retrievePeripherals({kAddress}).at(0);
        central->connect(peripheral);
        EXPECT_TRUE(loop.runUntil([&] { return !recorder->connected.empty(); }));
        return peripheral;
    }

    std::vector<Characteristic> discover(const std::shared_ptr<Peripheral>& p) {
        // The optional tells "no answer yet" from an answer that is an error. The completions
        // write to these locals by reference, so each wait has to finish before the function
        // returns.
        std::optional<Result<std::vector<Service>>> services;
        p->discoverServices({"18F0"}, [&](auto r) { services = r; });
        EXPECT_TRUE(loop.runUntil([&] { return services.has_value(); }));
        EXPECT_EQ(services->value().size(), 1u);
        std::optional<Result<std::vector<Characteristic>>> found;
        p->discoverCharacteristics(services->value().at(0), {}, [&](auto r) { found = r; });
        EXPECT_TRUE(loop.runUntil([&] { return found.has_value(); }));
        auto list = found->value();
        // Sorting fixes the positions the tests rely on, whatever the order of discovery: 2AF0,
        // which notifies, comes first and 2AF1, which takes writes, second.
        std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.uuid < b.uuid; });
        return list;
    }
};

TEST_F(BluezCentral, ScanConnectDiscoverAndWriteGoOverDBus) {
    auto peripheral = connectPrinter();
    ASSERT_EQ(recorder->heard.size(), 1u) << "the device without service 18F0 is filtered out";
    EXPECT_EQ(recorder->heard[0].identifier, kAddress);
    EXPECT_EQ(recorder->heard[0].name, "A");
    EXPECT_EQ(recorder->heard[0].rssi, -79);
    EXPECT_EQ(recorder->heard[0].serviceUuids, std::vector<std::string>{"18F0"});
    EXPECT_EQ(peripheral->state(), Peripheral::State::Connected);

    auto characteristics = discover(peripheral);
    ASSERT_EQ(characteristics.size(), 2u);
    EXPECT_EQ(characteristics[0].uuid, "2AF0");
    EXPECT_EQ(characteristics[0].properties, uint32_t(Notify));
    EXPECT_EQ(characteristics[1].uuid, "2AF1");
    EXPECT_EQ(characteristics[1].properties, uint32_t(Write | WriteWithoutResponse));

    // Each successful completion adds 1, so reaching 2 shows that the write without response
    // completes its callback too.
    int acknowledged = 0;
    peripheral->writeValue(characteristics[1], bytesFromHex("1B 40"), WriteType::WithResponse,
                           [&](Result<void> r) { acknowledged += r.ok(); });
    peripheral->writeValue(characteristics[1], bytesFromHex("0A"), WriteType::WithoutResponse,
                           [&](Result<void> r) { acknowledged += r.ok(); });
    ASSERT_TRUE(loop.runUntil([&] { return acknowledged == 2; }));
    // The mock must have received two separate values in the order sent, not one joined value.
    EXPECT_EQ(bluez.written(kWritePath), (std::vector<std::vector<uint8_t>>{{0x1B, 0x40}, {0x0A}}));
    EXPECT_EQ(peripheral->maximumWriteLength(WriteType::WithoutResponse), 182u);
}

TEST_F(BluezCentral, AdvertisementsRepeatOnlyWhenDuplicatesAreAllowed) {
    central->scanForPeripherals({"18F0"}, {.allowDuplicates = true});
    ASSERT_TRUE(loop.runUntil([&] { return recorder->heard.size() == 1; }));
    bluez.call("Advertise", sdbus::ObjectPath(kDevicePath), int16_t(-42));
    // The same printer is heard a second time because duplicates are allowed; the new signal
    // strength shows it is the new advertisement.
    ASSERT_TRUE(loop.runUntil([&] { return recorder->heard.size() == 2; }));
    EXPECT_EQ(recorder->heard[1].rssi, -42);

    central->scanForPeripherals({"18F0"});
    // A new scan reports the printer once more although the earlier scan had already heard it,
    // which makes three.
    ASSERT_TRUE(loop.runUntil([&] { return recorder->heard.size() == 3; }));
    bluez.call("Advertise", sdbus::ObjectPath(kDevicePath), int16_t(-40));
    bluez.call("Advertise", sdbus::ObjectPath(kDevicePath), int16_t(-41));
    // The mock's signals arrive in order: once the new printer is heard, so were the repeats.
    bluez.call("AddPrinter", std::string("hci0"), std::string("11:22:33:44:55:77"),
               std::string("B"));
    ASSERT_TRUE(loop.runUntil([&] { return recorder->heard.size() == 4; }));
    // Had one of the repeats come through, the fourth entry would be named "A".
    EXPECT_EQ(recorder->heard[3].name, "B");
}

TEST_F(BluezCentral, NotificationsReadsAndTheReasonOfADrop) {
    auto peripheral = connectPrinter();
    auto notify = discover(peripheral).at(0);
    std::vector<Bytes> values;
    // Set before subscribing, so that no notified value can arrive without a handler.
    peripheral->setValueHandler(
        [&](const Characteristic&, const Bytes& v) { values.push_back(v); });
    std::optional<Result<void>> subscribed;
    peripheral->setNotifyValue(true, notify, [&](Result<void> r) { subscribed = r; });
    ASSERT_TRUE(loop.runUntil([&] { return subscribed.has_value(); }));
    ASSERT_TRUE(subscribed->ok());

    // Sent after the subscription was confirmed, since before that a notification might go
    // unheard.
    bluez.call("Notify", sdbus::ObjectPath(kNotifyPath), std::vector<uint8_t>{0x12, 0x34});
    ASSERT_TRUE(loop.runUntil([&] { return !values.empty(); }));
    EXPECT_EQ(values[0], bytesFromHex("12 34"));

    std::optional<Result<Bytes>> read;
    peripheral->readValue(notify, [&](Result<Bytes> r) { read = r; });
    ASSERT_TRUE(loop.runUntil([&] { return read.has_value(); }));
    // The read returns the value just notified. It also passes through the value handler, which is
    // why the check above looks at values[0] and not at the number of values.
    EXPECT_EQ(read->value(), bytesFromHex("12 34"));

    bluez.call("DisconnectDevice", std::string("hci0"), std::string(kAddress));
    ASSERT_TRUE(loop.runUntil([&] { return !recorder->disconnections.empty(); }));
    // A link dropped from the device's side must carry an error, here PeripheralDisconnected. A
    // cancelled connection carries none.
    ASSERT_TRUE(recorder->disconnections[0].has_value());
    EXPECT_TRUE(recorder->disconnections[0]->is(kErrorDomain, PeripheralDisconnected));
    EXPECT_EQ(peripheral->state(), Peripheral::State::Disconnected);
}

// The counterpart to the drop above: the delegate is still told of the end, but the missing error
// marks it as requested.
TEST_F(BluezCentral, CancelledConnectionsEndWithoutAnError) {
    auto peripheral = connectPrinter();
    central->cancelConnection(peripheral);
    ASSERT_TRUE(loop.runUntil([&] { return !recorder->disconnections.empty(); }));
    EXPECT_FALSE(recorder->disconnections[0].has_value());
}

TEST_F(BluezCentral, TheAdaptersPowerIsTheCentralsState) {
    bluez.call("SetPowered", std::string("hci0"), false);
    // This wait must come before the power returns: the state is still PoweredOn from SetUp, so
    // the last wait would otherwise pass without any change.
    ASSERT_TRUE(loop.runUntil([&] { return recorder->state == PowerState::PoweredOff; }));
    bluez.call("SetPowered", std::string("hci0"), true);
    ASSERT_TRUE(loop.runUntil([&] { return recorder->state == PowerState::PoweredOn; }));
}

} // namespace
