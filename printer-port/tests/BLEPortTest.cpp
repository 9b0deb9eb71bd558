/*
 * Exercises BLEPort against a simulated radio and printer: searching, opening, chunked writes,
 * status reads and checked blocks. The fixture builds radio, clock, printer and port, and a test
 * then changes the simulated side, calls the port and compares what the printer received or how
 * far the virtual clock moved. The identifier cache lives in a shared manager that outlasts a
 * test, so it is emptied for each one. Calls that block until a deadline run through passingTime,
 * which moves the clock from the test's thread.
 */
#include "printer-port/BLEPort.h"
#include "printer-port/BLEAdvertisement.h"
#include "tools/printer-sim/BlePrinterSim.h"

#include <gtest/gtest.h>

#include <future>

using namespace printerport;
using namespace std::chrono_literals;
using platform::Bytes;
using platform::bytesFromHex;
using printersim::BlePrinterSim;

namespace {

// A port on the simulated radio whose waits run on a virtual clock. Pauses of polling loops move
// the clock by themselves; a deadline passes only when a test moves time.
class BLEPortTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::bluetooth::SimulatedRadio> radio =
        platform::bluetooth::SimulatedRadio::create();
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    std::unique_ptr<BlePrinterSim> printer;
    std::shared_ptr<BLEPort> port;

    BLEPortTest() {
        radio->useForNewCentrals();
        clock->setSleepsAdvance(true);
        // The manager is shared by the whole process; an entry left by an earlier test would let
        // an open skip the search that this test expects.
        ONYX_BLEPortManager::sharedManager().setUuidList({});
        printer = std::make_unique<BlePrinterSim>(*radio);
        port = BLEPort::create(clock);
    }
    ~BLEPortTest() override { port.reset(); }

    // Runs `op` on a thread of its own; once it waits on the clock, moves time on by `d`.
    template <typename Op> auto passingTime(Op op, platform::Duration d) {
        auto result = std::async(std::launch::async, op);
        // Time may move only once the operation is waiting. Moved earlier, the operation would
        // count its deadline from the new time and the clock would not be moved again. EXPECT is
        // used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(clock->waitForWaiters(1, 10s));
        clock->set(clock->now() + d);
        return result.get();
    }

    // A failed ASSERT in here leaves only this helper; the calling test carries on with a port
    // that is not open.
    void open() { ASSERT_TRUE(port->openWithName("SM-L200-0203", 10, nullptr)); }

    std::shared_ptr<platform::bluetooth::SimulatedPeripheral>
    addAdvertiser(const std::string& id, const std::string& name, const Bytes& data) {
        auto p = radio->addPeripheral(id, name);
        p->setManufacturerData(data);
        p->setAdvertising(true);
        return p;
    }
};

TEST(BLEAdvertisement, OnlyTheMakersDataWithAKnownPrefixIsAPrinter) {
    struct Case {
        const char* data;
        bool printer;
    };
    // Accepted data is B0 01, six address bytes, one more byte and at least one model byte. The
    // third case stops after nine bytes and so has no model; the fourth changes the leading bytes,
    // the fifth the start of the address.
    const Case cases[] = {
        {"B0 01 8C DE 52 01 02 03 00 4D", true},  {"B0 01 34 81 F4 AA BB CC 00 4D 31", true},
        {"B0 01 8C DE 52 01 02 03 00", false},    {"59 00 8C DE 52 01 02 03 00 4D", false},
        {"B0 01 00 11 22 33 44 55 00 4D", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readBLEPrinterAdvertisement(bytesFromHex(c.data)).has_value(), c.printer)
            << c.data;
    }
    auto printer = readBLEPrinterAdvertisement(bytesFromHex("B0 01 34 81 F4 AA BB CC 00 4D 31"));
    EXPECT_EQ(printer->macAddress, "34:81:f4:aa:bb:cc");
    EXPECT_EQ(printer->modelName, "M1");
}

TEST_F(BLEPortTest, SearchListsOnlyTheMakersPrintersAndLastsThreeAndAHalfSeconds) {
    addAdvertiser("short", "X", bytesFromHex("B0 01 8C DE 52 01 02"));
    addAdvertiser("other-company", "Y", bytesFromHex("59 00 8C DE 52 01 02 04 00 4D"));
    addAdvertiser("other-prefix", "Z", bytesFromHex("B0 01 00 11 22 33 44 55 00 4D"));
    addAdvertiser("nameless", "",
                  BlePrinterSim::manufacturerData({0x34, 0x81, 0xF4, 1, 2, 3}, "M"));
    auto start = clock->now();
    auto found = port->searchPrinter();
    EXPECT_EQ(clock->now() - start, 3500ms);
    ASSERT_TRUE(found);
    std::vector<PortInfo> expected = {PortInfo("BLE:SM-L200-0203", "8c:de:52:01:02:03", "SM-L200"),
                                      PortInfo("BLE:", "34:81:f4:01:02:03", "M")};
    // The order of discovery does not matter here. Descending order puts BLE:SM-L200-0203 before
    // the bare BLE: of the nameless printer, as in the expected list.
    std::sort(found->begin(), found->end(),
              [](const PortInfo& a, const PortInfo& b) { return a.portName() > b.portName(); });
    EXPECT_EQ(*found, expected);
}

TEST_F(BLEPortTest, APrinterAdvertisingOftenIsListedOnce) {
    clock->setSleepsAdvance(false);
    auto found = passingTime(
        [&] {
            printer->peripheral().advertise();
            printer->peripheral().advertise();
            return port->searchPrinter();
        },
        3500ms);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1u);
}

TEST_F(BLEPortTest, WithBluetoothOffTheSearchFindsNothingAfterItsTime) {
    radio->setPowered(false);
    // The port is made anew after the power goes off, so it meets the radio in that state from the
    // start. The result is an empty optional, not an empty list.
    port = BLEPort::create(clock);
    EXPECT_FALSE(passingTime([&] { return port->searchPrinter(); }, 3500ms));
}

TEST_F(BLEPortTest, OpensByNameOrByMacAddressInAnyCase) {
    for (const char* target : {"SM-L200-0203", "8c:de:52:01:02:03", "8C:DE:52:01:02:03"}) {
        // An empty cache in each round means the target has to be matched against what the printer
        // advertises.
        ONYX_BLEPortManager::sharedManager().setUuidList({});
        EXPECT_TRUE(port->openWithName(target, 10, nullptr)) << target;
        EXPECT_TRUE(port->connected());
        EXPECT_FALSE(port->openWithName(target, 10, nullptr)) << "already open";
        port->close();
        EXPECT_FALSE(port->connected());
    }
}

TEST_F(BLEPortTest, ANameDifferingInCaseIsNotFound) {
    EXPECT_FALSE(passingTime([&] { return port->openWithName("sm-l200-0203", 5, nullptr); }, 5s));
    EXPECT_TRUE(ONYX_BLEPortManager::sharedManager().uuidList().empty());
}

TEST_F(BLEPortTest, TheSecondOpenUsesTheIdentifierCache) {
    open();
    port->close();
    EXPECT_EQ(ONYX_BLEPortManager::sharedManager().uuidList(),
              (std::map<std::string, std::string>{{"SM-L200-0203", "ble-printer"}}));
    // With advertising off a search would find nothing, so this open succeeds through the cached
    // identifier ble-printer. The count of 2 shows that it made a new connection.
    printer->peripheral().setAdvertising(false);
    open();
    EXPECT_EQ(printer->peripheral().connectionCount(), 2);
}

TEST_F(BLEPortTest, AFailedConnectionForgetsTheCachedIdentifier) {
    open();
    port->close();
    // The cache still names the printer, but it cannot be reached: the connection runs into its 5
    // s limit and the entry is dropped.
    printer->peripheral().setInRange(false);
    EXPECT_FALSE(passingTime([&] { return port->openWithName("SM-L200-0203", 5, nullptr); }, 5s));
    EXPECT_TRUE(ONYX_BLEPortManager::sharedManager().uuidList().empty());
}

TEST_F(BLEPortTest, WritesGoOutInAcknowledgedChunksOfAHundredBytes) {
    open();
    Bytes job(250, 0x41);
    EXPECT_EQ(port->sendData(job, nullptr), 250);
    EXPECT_EQ(printer->writeSizes(), (std::vector<size_t>{100, 100, 50}));
    EXPECT_EQ(printer->received(), job);
    EXPECT_EQ(port->sendData({}, nullptr), 0);
    EXPECT_EQ(printer->writeSizes().size(), 3u);
}

TEST_F(BLEPortTest, AnUnacknowledgedWriteHoldsBackTheNextAndTimesOut) {
    open();
    printer->setMisbehaviour({.withholdAcknowledgements = true});
    // The first 100 bytes reach the printer, but without an acknowledgement the second chunk is
    // held until the 10 s deadline. The result is -1 rather than a partial count.
    EXPECT_EQ(passingTime([&] { return port->sendData(Bytes(250, 0x41), nullptr); }, 10s), -1);
    EXPECT_EQ(printer->writeSizes(), (std::vector<size_t>{100}));
}

TEST_F(BLEPortTest, ARefusedWriteFailsTheSendWithItsError) {
    open();
    printer->setMisbehaviour({.refuseWrites = true});
    std::optional<platform::Error> error;
    EXPECT_EQ(port->sendData(Bytes(10, 0x41), &error), -1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, platform::bluetooth::kAttErrorDomain);
}

TEST_F(BLEPortTest, TheBeginOfACheckedBlockSendsItsSequenceAndReadsTheStatus) {
    open();
    printersim::PrinterConditions conditions;
    conditions.coverOpen = true;
    printer->setConditions(conditions);
    OnyxPrinterStatus_2 status;
    ASSERT_TRUE(port->beginCheckedBlock(status));
    // The first ten bytes and the last three are the same as in a plain status request; the
    // commands particular to the block stand between them.
    EXPECT_EQ(printer->received(), bytesFromHex("1B 2A 72 42 1B 1D 03 04 00 00 1B 1E 61 01 "
                                                "1B 1D 03 02 00 00 1B 1D 03 03 00 00 1B 06 01"));
    EXPECT_TRUE(status.coverOpen);
    EXPECT_EQ(printer->checkedBlocks(), 1);
}

TEST_F(BLEPortTest, StatusAndFirmwareReadBack) {
    open();
    OnyxPrinterStatus_2 status;
    ASSERT_TRUE(port->getParsedStatus(status, 5, true));
    EXPECT_EQ(printer->received(), bytesFromHex("1B 2A 72 42 1B 1D 03 04 00 00 1B 06 01"));
    EXPECT_EQ(status.rawLength, 9u);
    EXPECT_FALSE(status.offline);
    ASSERT_TRUE(port->retrieveFirmwareInformation());
    EXPECT_EQ(port->firmwareInformation(), "SM-L200 Ver1.0");
    EXPECT_FALSE(port->retrieveDipSwitchInformation());
}

TEST_F(BLEPortTest, AStatusSplitAcrossPollsIsJoined) {
    open();
    clock->setSleepsAdvance(false);
    Bytes reply = bytesFromHex("23 06 08 00 00 00 00 00 00");
    printer->peripheral().notify(kBLEInputCharacteristic, Bytes(reply.begin(), reply.begin() + 4));
    port->connected(); // the notification has reached the port
    OnyxPrinterStatus_2 status;
    auto read =
        std::async(std::launch::async, [&] { return port->getParsedStatus(status, 5, false); });
    // The reader must have met the first four bytes and be pausing before the other five arrive;
    // otherwise it could find the whole reply in one poll. The 200 ms step then ends the pause
    // well inside the 5 s limit.
    ASSERT_TRUE(clock->waitForWaiters(1, 10s));
    printer->peripheral().notify(kBLEInputCharacteristic, Bytes(reply.begin() + 4, reply.end()));
    port->connected();
    clock->set(clock->now() + 200ms);
    ASSERT_TRUE(read.get());
    EXPECT_TRUE(status.offline);
    EXPECT_EQ(Bytes(status.raw.begin(), status.raw.begin() + 9), reply);
}

TEST_F(BLEPortTest, AStatusThatCameBeforeTheEndOfABlockDoesNotCompleteIt) {
    open();
    printer->setMisbehaviour({.silent = true});
    // This status is already waiting when the block ends. Were it accepted, endCheckedBlock would
    // return early instead of running out its 30 s.
    printer->peripheral().notify(kBLEInputCharacteristic,
                                 bytesFromHex("23 06 00 00 00 00 00 00 00"));
    port->connected();
    port->setEndCheckedBlockTimeoutMillis(30000);
    auto start = clock->now();
    OnyxPrinterStatus_2 status;
    EXPECT_FALSE(port->endCheckedBlock(status, 0));
    EXPECT_GT(clock->now() - start, 30s);
    EXPECT_LT(clock->now() - start, 32s);
}

TEST_F(BLEPortTest, TheEndOfABlockWaitsForTheCompletionAndTheStatus) {
    open();
    OnyxPrinterStatus_2 status;
    EXPECT_TRUE(port->endCheckedBlock(status, 0));
    EXPECT_EQ(printer->received(), bytesFromHex("1B 1D 03 01 00 00 1B 1D 03 04 00 00"));
    EXPECT_EQ(status.rawLength, 9u);
}

TEST_F(BLEPortTest, ACompletionWithoutStatusAsksForTheStatus) {
    open();
    printer->setMisbehaviour({.completionWithoutStatus = true});
    OnyxPrinterStatus_2 status;
    // The completion alone is not enough: the port asks once for the status, and the block still
    // succeeds.
    EXPECT_TRUE(port->endCheckedBlock(status, 0));
    EXPECT_EQ(printer->statusRequests(), 1);
}

TEST_F(BLEPortTest, APrinterLostMidJobFailsTheSendAndTheNextOpenReconnects) {
    open();
    // The first chunk brings the total to 100; the second takes it past 150 and the link drops, so
    // the last 50 bytes are never written.
    printer->setMisbehaviour({.dropAfterBytes = 150});
    EXPECT_EQ(port->sendData(Bytes(250, 0x41), nullptr), -1);
    EXPECT_FALSE(port->connected());
    EXPECT_EQ(printer->writeSizes(), (std::vector<size_t>{100, 100}));
    port->close();

    printer->setMisbehaviour({});
    printer->peripheral().setInRange(true);
    open();
    EXPECT_EQ(port->sendData(Bytes(10, 0x42), nullptr), 10);
}

TEST_F(BLEPortTest, ClosingAPortThatNeverConnectedOnlyPauses) {
    auto start = clock->now();
    port->close();
    EXPECT_EQ(clock->now() - start, 100ms);
    EXPECT_EQ(printer->peripheral().connectionCount(), 0);
}

} // namespace
