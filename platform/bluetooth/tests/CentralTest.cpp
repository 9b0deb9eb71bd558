/*
 * Drives a Central against a simulated radio and checks the delegate calls, errors and values that
 * come back. The fixture offers the radio to new centrals, creates one on the main queue and gives
 * it a Recorder, which notes each event as a short string. A test acts on the central or on a
 * simulated device, runs the loop by hand so that posted work is done, and then reads the record.
 * One test uses a SerialQueue instead, to check where the events arrive.
 */
#include "platform/bluetooth/Central.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace platform;
using namespace platform::bluetooth;

namespace {

// One UUID as given, with its two spellings: the canonical one is upper case and cut to four or
// eight digits where it lies on the Bluetooth base UUID, the full one is lower case with all 128
// bits.
struct UuidCase {
    const char* given;
    const char* canonical;
    const char* full;
};

class UuidForms : public ::testing::TestWithParam<UuidCase> {};

TEST_P(UuidForms, AreCanonicalAndFull) {
    EXPECT_EQ(canonicalUuid(GetParam().given), GetParam().canonical);
    EXPECT_EQ(fullUuid(GetParam().given), GetParam().full);
}

// The rows are a short form, a long form that shortens to four digits, one whose first group is
// too large for four and keeps eight, and one off the base UUID, where only the case changes.
INSTANTIATE_TEST_SUITE_P(
    Table, UuidForms,
    ::testing::Values(UuidCase{"18f0", "18F0", "000018f0-0000-1000-8000-00805f9b34fb"},
                      UuidCase{"000018F0-0000-1000-8000-00805F9B34FB", "18F0",
                               "000018f0-0000-1000-8000-00805f9b34fb"},
                      UuidCase{"12345678-0000-1000-8000-00805f9b34fb", "12345678",
                               "12345678-0000-1000-8000-00805f9b34fb"},
                      UuidCase{"49535343-fe7d-4ae5-8fa9-9fafd205e455",
                               "49535343-FE7D-4AE5-8FA9-9FAFD205E455",
                               "49535343-fe7d-4ae5-8fa9-9fafd205e455"}));

// Events are kept in order of arrival, so a test can check the last one alone or the whole
// sequence.
struct Recorder : CentralDelegate {
    std::vector<PowerState> states;
    std::vector<std::pair<std::shared_ptr<Peripheral>, Advertisement>> heard;
    std::vector<std::string> events;
    std::optional<Error> lastError;
    // Starts true and turns false at the first event off the expected queue; it never turns back,
    // so one stray event is enough to fail the test.
    std::atomic<bool> onOtherQueue{true};
    // Null switches the queue check off.
    Queue* queue = nullptr;

    void note(const std::string& e) {
        if (queue && !queue->isCurrent()) {
            onOtherQueue = false;
        }
        events.push_back(e);
    }
    void centralDidUpdateState(Central&, PowerState s) override {
        states.push_back(s);
        note("state");
    }
    void centralDidDiscover(Central&, const std::shared_ptr<Peripheral>& p,
                            const Advertisement& a) override {
        // One entry for each report, not for each device, so the size shows whether duplicates
        // were filtered.
        heard.emplace_back(p, a);
        note("heard " + a.identifier);
    }
    void centralDidConnect(Central&, const std::shared_ptr<Peripheral>& p) override {
        note("connected " + p->identifier());
    }
    void centralDidFailToConnect(Central&, const std::shared_ptr<Peripheral>& p,
                                 const Error& e) override {
        lastError = e;
        note("failed " + p->identifier());
    }
    void centralDidDisconnect(Central&, const std::shared_ptr<Peripheral>& p,
                              const std::optional<Error>& e) override {
        // A disconnection without an error also clears an error kept from an earlier event.
        lastError = e;
        // An error marks a link that was lost; its absence marks one that was closed on request.
        note((e ? "lost " : "closed ") + p->identifier());
    }
};

// Members are initialised in the order declared: the radio must come before the two devices, whose
// initialisers call addDevice and so use it. The loop comes first and is therefore destroyed last,
// after the central.
class CentralTest : public ::testing::Test {
protected:
    HeadlessLoop loop;
    std::shared_ptr<SimulatedRadio> radio = SimulatedRadio::create();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<SimulatedPeripheral> printer = addDevice("P1", "Printer", "18F0");
    std::shared_ptr<SimulatedPeripheral> sensor = addDevice("S1", "Sensor", "180D");
    std::shared_ptr<Central> central;

    void SetUp() override {
        // Must come before the central is created, since create is given no backend here.
        radio->useForNewCentrals();
        central = Central::create(mainQueue(), recorder);
        // Delivers the first power state, so each test begins with one "state" event already in
        // the record.
        loop.runPending();
    }

    // Both devices have the same two characteristics, one to write and one to notify and read.
    // They differ in their service, which is also advertised, so a scan filter can tell them
    // apart.
    std::shared_ptr<SimulatedPeripheral> addDevice(const std::string& id, const std::string& name,
                                                   const std::string& service) {
        auto p = radio->addPeripheral(id, name);
        p->addService(service, {{"2AF1", Write}, {"2AF0", Notify | Read}});
        p->setAdvertisedServices({service});
        p->setManufacturerData(bytesFromHex("B0 01 8C DE 52 01 02 03"));
        return p;
    }

    std::shared_ptr<Peripheral> peripheral(const std::string& id) {
        return central->retrievePeripherals({id}).at(0);
    }

    // Finds the characteristic in the peripheral's first service. The second discovery starts
    // inside the answer to the first, and one run of the loop completes both before the locals
    // they capture go away. The peripheral must be connected, or the discovery fails and nothing
    // is found.
    Characteristic characteristic(const std::shared_ptr<Peripheral>& p, const char* uuid) {
        std::optional<Characteristic> found;
        p->discoverServices({}, [&](Result<std::vector<Service>> services) {
            p->discoverCharacteristics(services->at(0), {uuid},
                                       [&](const auto& list) { found = list->at(0); });
        });
        loop.runPending();
        return *found;
    }
};

TEST_F(CentralTest, ReportsThePowerStateAndItsChanges) {
    EXPECT_EQ(central->state(), PowerState::PoweredOn);
    radio->setPowered(false);
    loop.runPending();
    radio->setPowered(true);
    loop.runPending();
    EXPECT_EQ(recorder->states,
              (std::vector<PowerState>{PowerState::PoweredOn, PowerState::PoweredOff,
                                       PowerState::PoweredOn}));
}

TEST_F(CentralTest, ScansFilterByServiceAndReportDuplicatesOnlyWhenAsked) {
    // The filter is given in lower case and still matches the service added as "18F0".
    central->scanForPeripherals({"18f0"});
    printer->advertise();
    sensor->advertise();
    printer->advertise();
    loop.runPending();
    // Of three advertisements one is heard: the sensor has another service, and the printer's
    // second is a duplicate.
    ASSERT_EQ(recorder->heard.size(), 1u);
    const auto& [p, a] = recorder->heard[0];
    EXPECT_EQ(a.identifier, "P1");
    EXPECT_EQ(a.name, "Printer");
    EXPECT_EQ(a.rssi, -60);
    EXPECT_EQ(hexString(a.manufacturerData), "B0 01 8C DE 52 01 02 03");
    EXPECT_EQ(p->name(), "Printer");

    // A new scan replaces the filter and the duplicate rule of the running one, so all three
    // advertisements count: 1 + 3 = 4.
    central->scanForPeripherals({}, {.allowDuplicates = true});
    printer->advertise();
    sensor->advertise();
    printer->advertise();
    loop.runPending();
    EXPECT_EQ(recorder->heard.size(), 4u);
    // Entries 1 and 3 are the printer's two reports, with the sensor's between them.
    EXPECT_EQ(recorder->heard[1].first, recorder->heard[3].first) << "one object per device";

    central->stopScan();
    printer->advertise();
    loop.runPending();
    EXPECT_EQ(recorder->heard.size(), 4u);
}

TEST_F(CentralTest, AScanAskedForWhileOffStartsWhenPowerReturns) {
    radio->setPowered(false);
    loop.runPending();
    central->scanForPeripherals({"18F0"});
    // Sent while the radio is off, so it is not heard; the one report expected below comes from
    // the advertisement after power returns.
    printer->advertise();
    radio->setPowered(true);
    loop.runPending();
    printer->advertise();
    loop.runPending();
    EXPECT_EQ(recorder->heard.size(), 1u);
}

TEST_F(CentralTest, EventsArriveOnTheQueueTheCallerChose) {
    SerialQueue queue("central.test");
    auto other = std::make_shared<Recorder>();
    other->queue = &queue;
    std::shared_ptr<Central> c;
    queue.sync([&] {
        c = Central::create(queue, other);
        c->scanForPeripherals({});
    });
    // An empty sync waits for the work already posted to the serial queue, here the first state
    // and the start of the scan, which must be done before the printer advertises.
    queue.sync([&] {});
    printer->advertise();
    queue.sync([&] { c->connect(c->retrievePeripherals({"P1"}).at(0)); });
    queue.sync([&] {});
    // The record is read and the central let go on the queue that also runs the events, so neither
    // can overlap with a callback.
    queue.sync([&] {
        EXPECT_EQ(other->events, (std::vector<std::string>{"state", "heard P1", "connected P1"}));
        c.reset();
    });
    EXPECT_TRUE(other->onOtherQueue);
}

TEST_F(CentralTest, AConnectionWithATimeOutFailsAtItsEnd) {
    printer->setInRange(false);
    central->connect(peripheral("P1"), {.timeout = seconds(5)});
    // Stops just short of the limit: 4.9 seconds leave the request pending, and the next 0.1 reach
    // the 5 seconds at which it fails.
    loop.advance(seconds(4.9));
    EXPECT_TRUE(recorder->events.size() == 1u) << "only the state so far";
    loop.advance(seconds(0.1));
    EXPECT_EQ(recorder->events.back(), "failed P1");
    EXPECT_TRUE(recorder->lastError->is(kErrorDomain, ConnectionTimeout));

    // A request still pending would connect now that the printer is in range, so a count of 0
    // shows that the time-out ended it.
    printer->setInRange(true);
    loop.runPending();
    EXPECT_EQ(printer->connectionCount(), 0) << "the timed-out request was withdrawn";
}

TEST_F(CentralTest, AConnectionWithoutATimeOutWaitsForThePeripheral) {
    printer->setInRange(false);
    central->connect(peripheral("P1"));
    loop.advance(seconds(60));
    EXPECT_EQ(peripheral("P1")->state(), Peripheral::State::Connecting);
    printer->setInRange(true);
    loop.runPending();
    EXPECT_EQ(recorder->events.back(), "connected P1");
}

TEST_F(CentralTest, CancellingEndsPendingAndOpenConnectionsWithoutAnError) {
    // Out of range, the connection stays pending, so the first cancel meets a request and the
    // second, further down, an open link.
    printer->setInRange(false);
    central->connect(peripheral("P1"));
    central->cancelConnection(peripheral("P1"));
    loop.runPending();
    EXPECT_EQ(recorder->events.back(), "closed P1");
    EXPECT_FALSE(recorder->lastError);

    printer->setInRange(true);
    central->connect(peripheral("P1"));
    loop.runPending();
    central->cancelConnection(peripheral("P1"));
    loop.runPending();
    EXPECT_EQ(recorder->events.back(), "closed P1");
    EXPECT_EQ(peripheral("P1")->state(), Peripheral::State::Disconnected);
}

TEST_F(CentralTest, ALostLinkIsReportedWithItsReason) {
    central->connect(peripheral("P1"));
    loop.runPending();
    // Leaving range ends an open link with an error, whereas a request not yet connected would
    // just go on waiting.
    printer->setInRange(false);
    loop.runPending();
    EXPECT_EQ(recorder->events.back(), "lost P1");
    EXPECT_TRUE(recorder->lastError->is(kErrorDomain, PeripheralDisconnected));
}

TEST_F(CentralTest, WritesReadsAndNotificationsReachThePeripheral) {
    auto p = peripheral("P1");
    central->connect(p);
    loop.runPending();
    auto write = characteristic(p, "2AF1");
    // Asked for in lower case; the value handler below still sees the canonical "2AF0".
    auto notify = characteristic(p, "2af0");
    EXPECT_EQ(write.properties, uint32_t(Write));

    std::vector<Bytes> values;
    p->setValueHandler([&](const Characteristic& c, const Bytes& v) {
        EXPECT_EQ(c.uuid, "2AF0");
        values.push_back(v);
    });
    // Each success adds 1, so 2 means that both the write and the subscription were answered
    // without an error.
    int done = 0;
    p->writeValue(write, bytesFromHex("1B 40"), WriteType::WithResponse,
                  [&](Result<void> r) { done += r.ok(); });
    p->setNotifyValue(true, notify, [&](Result<void> r) { done += r.ok(); });
    loop.runPending();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(hexString(printer->received("2AF1")), "1B 40");

    printer->notify("2AF0", bytesFromHex("01"));
    // Changes only what a read returns. The read's value goes to its completion and to the value
    // handler as well, which is why the handler ends with 01 from the notification and 02 from the
    // read.
    printer->setValue("2AF0", bytesFromHex("02"));
    std::optional<Result<Bytes>> read;
    p->readValue(notify, [&](Result<Bytes> r) { read = r; });
    loop.runPending();
    EXPECT_EQ(read->value(), bytesFromHex("02"));
    EXPECT_EQ(values, (std::vector<Bytes>{bytesFromHex("01"), bytesFromHex("02")}));
}

// Only a write without response is held to the peer's attribute payload; a write with response
// goes as a long write, as the system's stack sends it.
TEST_F(CentralTest, OnlyWritesWithoutResponseAreHeldToThePayload) {
    struct Case {
        WriteType type;
        size_t length;
        bool accepted;
    };
    // Each limit is tried at its edge: 20 bytes pass without a response and 21 fail; with one, 23
    // pass although they exceed that payload, 512 pass and 513 fail.
    const Case cases[] = {
        {WriteType::WithoutResponse, 20, true}, {WriteType::WithoutResponse, 21, false},
        {WriteType::WithResponse, 23, true},    {WriteType::WithResponse, 512, true},
        {WriteType::WithResponse, 513, false},
    };
    auto p = peripheral("P1");
    central->connect(p);
    loop.runPending();
    auto write = characteristic(p, "2AF1");
    EXPECT_EQ(p->maximumWriteLength(WriteType::WithoutResponse), 20u);
    EXPECT_EQ(p->maximumWriteLength(WriteType::WithResponse), 512u);
    for (const auto& c : cases) {
        std::optional<Result<void>> written;
        p->writeValue(write, Bytes(c.length, 0x41), c.type, [&](Result<void> r) { written = r; });
        // The answer must arrive within this round, because the completion writes to a local of
        // the loop body.
        loop.runPending();
        ASSERT_TRUE(written) << c.length;
        EXPECT_EQ(written->ok(), c.accepted) << c.length;
        if (!c.accepted) {
            EXPECT_TRUE(written->error().is(kAttErrorDomain, 0x0D)) << c.length;
        }
    }
    // The accepted writes of 20, 23 and 512 bytes; the two refused ones never reach the printer.
    EXPECT_EQ(printer->writes("2AF1").size(), 3u);
}

TEST_F(CentralTest, OperationsOnAnUnconnectedPeripheralFailWithNotConnected) {
    std::optional<Error> error;
    peripheral("P1")->discoverServices({}, [&](auto r) { error = r.error(); });
    loop.runPending();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(kErrorDomain, NotConnected));
}

TEST_F(CentralTest, PowerOffEndsLinksWithoutDisconnectionReports) {
    central->connect(peripheral("P1"));
    loop.runPending();
    radio->setPowered(false);
    loop.runPending();
    // The power change is the last event, so no "lost" or "closed" followed it, although the link
    // is gone.
    EXPECT_EQ(recorder->events.back(), "state");
    EXPECT_EQ(peripheral("P1")->state(), Peripheral::State::Disconnected);
    central->connect(peripheral("P1"));
    EXPECT_EQ(peripheral("P1")->state(), Peripheral::State::Disconnected)
        << "no connection is asked for while the radio is off";
}

} // namespace
