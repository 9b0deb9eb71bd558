/*
 * Runs the printer port against a simulated printer, from opening a connection to checked
 * printing, and tests its helper functions separately. Most tests start a simulator, open a port
 * by the simulator's name, then read its counters and received bytes to see what was really sent.
 * Conditions passed at the start or through setConditions make the simulator run out of paper, go
 * offline, repeat replies or drop the connection. The last three tests need no simulator.
 */
#include "printer-port/WiFiPort.h"
#include "printer-port/tests/SimulatedPrinter.h"

#include <gtest/gtest.h>

using namespace printerport;
using namespace printersim;
using namespace std::chrono_literals;
using platform::bytesFromHex;
using platform::hexString;

TEST(WiFiPort, ReservesTheConnectionAndReadsStatusOverUdp) {
    auto sim = startSimulatedPrinter();
    auto port = SMPort::getPort(sim->portName(), "WL", 10000);
    ASSERT_NE(port, nullptr);
    ASSERT_NE(dynamic_cast<WiFiPort*>(port.get()), nullptr);
    PrinterCounters c = sim->counters();
    EXPECT_EQ(c.wifiReservations, 1);
    EXPECT_EQ(c.probes, 0);
    ASSERT_EQ(c.lastWifiRequest.size(), 13u);
    // Compares the first nine bytes and, below, the last two. Bytes 9 and 10 are left out, so this
    // test does not pin them.
    EXPECT_EQ(hexString(platform::Bytes(c.lastWifiRequest.begin(), c.lastWifiRequest.begin() + 9)),
              "00 00 30 00 23 8C 00 05 31");
    EXPECT_EQ(hexString(platform::Bytes(c.lastWifiRequest.begin() + 11, c.lastWifiRequest.end())),
              "00 0A");

    PrinterConditions paperOut;
    paperOut.paperOut = true;
    sim->setConditions(paperOut);
    OnyxPrinterStatus_2 status;
    port->getParsedStatus(&status);
    EXPECT_EQ(status.receiptPaperEmpty, 1u);
    // Only paperOut was set, yet the port must report offline as well, and getOnlineStatus must
    // agree.
    EXPECT_EQ(status.offline, 1u);
    EXPECT_FALSE(port->getOnlineStatus());
    // A status request is as long as the reservation and opens the same way, but its ninth byte is
    // 30 instead of 31.
    EXPECT_EQ(hexString(sim->counters().lastWifiRequest), "00 00 30 00 23 8C 00 05 30 00 00 00 00");
}

TEST(WiFiPort, RunsACheckedBlockOnThePrintEndCounter) {
    PrinterSimConfig config;
    config.dipSwitch1 = 0x80;
    auto sim = startSimulatedPrinter(config);
    auto port = SMPort::getPort(sim->portName(), "WL", 10000);
    ASSERT_NE(port, nullptr);
    OnyxPrinterStatus_2 status;
    port->beginCheckedBlock(&status);
    EXPECT_EQ(port->endCheckedBlockTimeoutMillis(), 15000u);
    platform::Bytes job = platform::bytesOf("wifi job");
    EXPECT_EQ(port->writePort(job, 0, uint32_t(job.size())), job.size());
    port->endCheckedBlock(&status);
    EXPECT_EQ(sim->counters().printEndCounter, 1);
    std::string hex = hexString(sim->received());
    EXPECT_EQ(containsHex(hex, hexString(platform::Bytes(16, 0)) + " 1B 23 2C 31 0A 00"), "");
    EXPECT_EQ(containsHex(hex, "1B 2A 72 42 1B 1D 03 04 00 00 1B 1D 03 02 00 00 1B 1D 03 00 00 00"),
              "");
    EXPECT_EQ(containsHex(hex, "1B 1D 03 03 00 00 77 69 66 69"), "");
    EXPECT_EQ(containsHex(hex, "1B 2A 72 42 1B 1D 03 01 00 00 1B 1D 03 04 00 00"), "");
}

TEST(WiFiPort, APrinterGoingOfflineEndsTheBlockWithTheReason) {
    PrinterConditions c;
    c.offlineAtEnd = true;
    auto sim = startSimulatedPrinter({}, c);
    auto port = SMPort::getPort(sim->portName(), "WL", 10000);
    ASSERT_NE(port, nullptr);
    OnyxPrinterStatus_2 status;
    port->beginCheckedBlock(&status);
    platform::Error error;
    EXPECT_FALSE(port->endCheckedBlock(&status, &error));
    EXPECT_EQ(error.description, "EndCheckedBlock : PortException");
    EXPECT_EQ(error.userInfo["localizedFailureReason"], "Printer is offline in endCheckedBlock.");

    // The same port stays in use after its failed block. Each call must name itself in the reason
    // it gives.
    PrinterConditions offline;
    offline.offline = true;
    sim->setConditions(offline);
    EXPECT_FALSE(port->beginCheckedBlock(&status, &error));
    EXPECT_EQ(error.userInfo["localizedFailureReason"], "Printer is offline in beginCheckedBlock.");
    EXPECT_FALSE(port->getFirmwareInformation(&error));
    EXPECT_EQ(error.userInfo["localizedFailureReason"],
              "Device is offline in getFirmwareInformation.");
}

TEST(WiFiPort, ReadsFirmwareAndDipSwitches) {
    PrinterSimConfig config;
    config.firmware = "SIM-WL Ver1.0";
    config.dipSwitch1 = 0x81;
    config.dipSwitch2 = 0x02;
    PrinterConditions c;
    // Repeated replies could leave an old copy waiting to be read. The second dip switch read
    // below would then still say YES after the switches were cleared.
    c.duplicateReplies = true;
    auto sim = startSimulatedPrinter(config, c);
    auto port = SMPort::getPort(sim->portName(), "wl", 10000);
    ASSERT_NE(port, nullptr);
    FirmwareDictionary firmware = port->getFirmwareInformation();
    EXPECT_EQ(firmware["ModelName"], "SIM-WL ");
    EXPECT_EQ(firmware["FirmwareVersion"], "1.0");
    DipSwitchTable table = port->getDipSwitchInformation();
    // Bit 0 is switch 1 and bit 7 is switch 8: 0x81 turns on DIPSW11 and DIPSW18, and 0x02 turns
    // on DIPSW22.
    EXPECT_EQ(table["DIPSW11"], "YES");
    EXPECT_EQ(table["DIPSW18"], "YES");
    EXPECT_EQ(table["DIPSW22"], "YES");
    sim->setDipSwitches(0x00, 0x00);
    table = port->getDipSwitchInformation();
    EXPECT_EQ(table["DIPSW11"], "NO");
    EXPECT_EQ(table["DIPSW22"], "NO");
}

TEST(WiFiPort, AHandshakeReplyForAnotherHostIsIgnored) {
    PrinterSimConfig config;
    config.wifiReplyAddress = "192.0.2.1";
    auto sim = startSimulatedPrinter(config);
    EXPECT_EQ(SMPort::getPort(sim->portName(), "WL", 10000), nullptr);
    // At least two reservations show that the port asked again before giving up with null.
    EXPECT_GE(sim->counters().wifiReservations, 2);
}

TEST(WiFiPort, ADroppedConnectionIsMadeAgainWithTheHandshake) {
    PrinterConditions c;
    c.dropOnNextData = true;
    auto sim = startSimulatedPrinter({}, c);
    auto port = SMPort::getPort(sim->portName(), "WL", 10000);
    ASSERT_NE(port, nullptr);
    platform::Bytes first = platform::bytesOf("one");
    // This write is there to trigger the drop, so its result is not checked. Waiting for the drop
    // makes sure that the next write meets a dead connection.
    port->writePort(first, 0, 3);
    ASSERT_TRUE(sim->waitUntil([](const PrinterCounters& c) { return c.drops == 1; }, 10s));
    EXPECT_EQ(port->writePort(first, 0, 3), 3u);
    EXPECT_EQ(sim->counters().wifiReservations, 2);
}

TEST(WiFiPort, AcceptsOnlyItsOwnExactAddress) {
    const std::vector<std::string> own = {"127.0.0.1", "192.168.1.10"};
    EXPECT_TRUE(isOwnAddress("192.168.1.10", own));
    EXPECT_TRUE(isOwnAddress("127.0.0.1", own));
    // The refused values are all prefixes of an own address, the empty string included, so a
    // prefix comparison would wrongly accept them.
    EXPECT_FALSE(isOwnAddress("192.168.1.1", own));
    EXPECT_FALSE(isOwnAddress("127.0.0", own));
    EXPECT_FALSE(isOwnAddress("", own));
    auto local = localIPv4Addresses();
    EXPECT_NE(std::find(local.begin(), local.end(), "127.0.0.1"), local.end());
}

TEST(WiFiPort, FindsThePrintEndCounterBehindStatusBlocks) {
    struct Case {
        const char* hex;
        uint8_t counter;
        bool found;
    };
    // The counter is the seventh byte of an eight-byte block that begins 1B 1D 03 00. Nine bytes
    // starting with 23, seven starting with 0F, or a single zero may stand before it. A block cut
    // to seven bytes, or one whose fourth byte is 01, must not match.
    const Case cases[] = {
        {"1B 1D 03 00 00 00 01 00", 1, true},
        {"1B 1D 03 00 00 00 01 00", 0, false},
        {"23 86 00 00 00 00 00 00 00 1B 1D 03 00 00 00 00 00", 0, true},
        {"0F 80 00 00 00 00 00 1B 1D 03 00 00 00 02 00", 2, true},
        {"1B 1D 03 00 00 00 01", 1, false},
        {"1B 1D 03 01 00 00 01 00", 1, false},
        {"00 1B 1D 03 00 00 00 05 00", 5, true},
    };
    for (const Case& c : cases) {
        platform::Bytes b = bytesFromHex(c.hex);
        EXPECT_EQ(WiFiPort::isPrintEndCounter(b.data(), b.size(), c.counter), c.found) << c.hex;
    }
}

TEST(WiFiPort, ValidatesUdpStatusReplies) {
    platform::Bytes header = bytesFromHex("00 00 30 00 23 8C 00 05 7F 00 00 01 00 00");
    auto reply = [&](const char* status) {
        platform::Bytes r = header;
        platform::Bytes s = bytesFromHex(status);
        r.insert(r.end(), s.begin(), s.end());
        return r;
    };
    // The refused replies differ from the accepted one in one way each: the second byte loses its
    // top bit (86 becomes 06), the last byte is missing, bits are set in the third and seventh
    // bytes, or no status follows the header.
    const std::pair<platform::Bytes, bool> cases[] = {
        {reply("23 86 00 00 00 00 00 00 00"), true},
        {reply("23 06 00 00 00 00 00 00 00"), false},
        {reply("23 86 00 00 00 00 00 00"), false},
        {reply("23 86 08 00 00 00 01 00 00"), false},
        {platform::Bytes(header.begin(), header.end()), false},
    };
    for (const auto& [bytes, valid] : cases) {
        EXPECT_EQ(isWiFiStatusReply(bytes.data(), bytes.size()), valid) << hexString(bytes);
    }
    // The pause may differ from call to call, so fifty samples are held against both bounds, which
    // are inclusive.
    for (int i = 0; i < 50; ++i) {
        int pause = wifiRetryPauseMillis();
        EXPECT_GE(pause, 300);
        EXPECT_LE(pause, 599);
    }
}
