/*
 * Exercises the TCP port from opening to release, against a simulated printer or a listener
 * scripted byte by byte. Most tests set the printer's conditions, act through the port, then check
 * both the returned status and what the printer counted or received. Status comes either from a
 * port of its own, which answers each request afresh, or from the data connection, where answers
 * lag behind the prompts. The scripted tests run the printer in a thread and pace it with single
 * bytes or promises, so the order of events is fixed.
 */
#include "printer-port/TcpTransport.h"
#include "printer-port/NativePort.h"
#include "printer-port/PrinterCommands.h"
#include "printer-port/SMPort.h"
#include "printer-port/tests/OwnConnections.h"
#include "printer-port/tests/SimulatedPrinter.h"

#include <gtest/gtest.h>

#include <netinet/tcp.h>

#include <future>

using namespace printerport;
using namespace printersim;
using namespace std::chrono_literals;
using platform::hexString;

namespace {

std::shared_ptr<SMPort> open(PrinterSim& sim, const std::string& settings = "") {
    auto port = SMPort::getPort(sim.portName(), settings, 10000);
    EXPECT_NE(port, nullptr);
    return port;
}

// The newest status: the printer answers the status prompt after the read that sent it, so
// the read after that one drains the answer. No other prompt may be in flight.
OnyxPrinterStatus_2 freshStatus(SMPort& port, PrinterSim& sim) {
    OnyxPrinterStatus_2 status;
    // Taken before the read, so the wait below is for the prompt this read sends and not for an
    // earlier one.
    int prompts = sim.counters().statusPrompts + 1;
    port.getParsedStatus(&status);
    sim.waitUntil([&](const PrinterCounters& c) { return c.statusPrompts >= prompts; }, 5s);
    port.getParsedStatus(&status);
    return status;
}

std::string receivedHex(const PrinterSim& sim) {
    return hexString(sim.received());
}

// A printer's data port on a fresh loopback address, for tests that script the printer's side
// byte by byte. Invalid when no address was free.
printerport::Socket listenAsPrinter(std::string& address) {
    printerport::Socket listener(::socket(AF_INET, SOCK_STREAM, 0));
    for (int attempt = 0; attempt < 20; ++attempt) {
        address = freshLoopbackAddress();
        sockaddr_in a = endpoint(*parseIPv4(address), 9100);
        if (bind(listener.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            // A listener that cannot listen is returned as an invalid socket, the same answer as
            // when no address was free.
            return listen(listener.fd(), 1) == 0 ? std::move(listener) : printerport::Socket();
        }
    }
    return {};
}

int socketOption(int fd, int level, int option) {
    // -1 stands for a failed query, so it cannot pass for an option that is switched off.
    int value = -1;
    socklen_t size = sizeof value;
    return getsockopt(fd, level, option, &value, &size) == 0 ? value : -1;
}

void sendHex(int fd, const char* hex) {
    platform::Bytes bytes = platform::bytesFromHex(hex);
    sendSome(fd, bytes.data(), bytes.size());
}

} // namespace

TEST(TcpTransport, ProbesTheModelAndReadsStatusFromPort9101) {
    auto sim = startSimulatedPrinter();
    auto handle = OpenPort(sim->portName(), "", 10000, 1);
    ASSERT_TRUE(handle);
    auto* tcp = dynamic_cast<TcpTransport*>(handle->state.get());
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->statusPort(), 9101);
    EXPECT_EQ(tcp->dataPort(), 9100);
    // The simulator answers only the exact 28-byte probe.
    EXPECT_GE(sim->counters().probes, 1);

    OnyxPrinterStatus_2 status;
    ASSERT_TRUE(GetParsedStatusEx(*handle, &status));
    EXPECT_EQ(status.offline, 0u);
    // Exactly one request: opening the port did not use the status port, and the read did not fall
    // back on the data connection.
    EXPECT_EQ(sim->counters().statusPortRequests, 1);

    PrinterConditions c;
    c.coverOpen = true;
    c.paperOut = true;
    sim->setConditions(c);
    // The status port answers with the present conditions, so one read is enough here and
    // freshStatus is not needed.
    ASSERT_TRUE(GetParsedStatusEx(*handle, &status));
    EXPECT_EQ(status.coverOpen, 1u);
    EXPECT_EQ(status.offline, 1u);
    EXPECT_EQ(status.receiptPaperEmpty, 1u);
    EXPECT_EQ(status.etbAvailable, 1u);
}

TEST(TcpTransport, AModelWithoutStatusPortReadsStatusFromTheDataConnection) {
    PrinterSimConfig config;
    // For this interface model the status port equals the data port, so status and print data
    // share one connection.
    config.interfaceModel = "IFBD-HE05/06";
    auto sim = startSimulatedPrinter(config);
    auto handle = OpenPort(sim->portName(), "", 10000, 1);
    ASSERT_TRUE(handle);
    EXPECT_EQ(dynamic_cast<TcpTransport&>(*handle->state).statusPort(), 9100);

    auto port = open(*sim);
    PrinterConditions c;
    c.drawerOpen = true;
    sim->setConditions(c);
    // An open drawer shows up as the compulsion switch and does not take the printer offline. The
    // helper is needed because a single read would return the status from before the change.
    OnyxPrinterStatus_2 status = freshStatus(*port, *sim);
    EXPECT_EQ(status.compulsionSwitch, 1u);
    EXPECT_EQ(status.offline, 0u);
    EXPECT_EQ(sim->counters().statusPortRequests, 0);
    EXPECT_TRUE(port->getOnlineStatus());
}

TEST(TcpTransport, OnyxCheckedBlockWaitsForTheEtbCounter) {
    // Runs the same block once with a separate status port and once with status on the data
    // connection; the bytes sent and the counters must not differ.
    for (const char* interfaceModel : {"SIM-LAN", "IFBD-HE05/06"}) {
        PrinterSimConfig config;
        config.interfaceModel = interfaceModel;
        auto sim = startSimulatedPrinter(config);
        auto port = open(*sim);
        OnyxPrinterStatus_2 status;
        port->beginCheckedBlock(&status);
        EXPECT_EQ(status.etbCounter, 0) << interfaceModel;
        EXPECT_EQ(sim->counters().checkedBlocks, 1) << interfaceModel;
        platform::Bytes job = platform::bytesOf("receipt\n");
        EXPECT_EQ(port->writePort(job, 0, uint32_t(job.size())), job.size());
        port->endCheckedBlock(&status);
        // The end of the block sends the ETB byte 0x17 twice, so a counter that was 0 after the
        // begin reads 2 when the printer has worked through the job. A lower value would mean the
        // end returned too early.
        EXPECT_EQ(status.etbCounter, 2) << interfaceModel;
        EXPECT_EQ(status.offline, 0u);
        std::string hex = receivedHex(*sim);
        EXPECT_EQ(containsHex(hex, "1B 2A 72 42 1B 1D 03 04 00 00 17"), "");
        EXPECT_EQ(containsHex(hex, "1B 1E 45 00 1B 06 01"), "");
        // The job must follow the opening sequence directly, with no other command in between.
        EXPECT_EQ(containsHex(hex, "1B 1D 03 03 00 00 72 65 63 65 69 70 74 0A"), "");
        EXPECT_EQ(containsHex(hex, "1B 2A 72 42 1B 1D 03 04 00 00 17 17"), "");
    }
}

TEST(TcpTransport, OnyxBeginAndEndReportAPrinterGoingOffline) {
    PrinterConditions c;
    c.offlineAtBegin = true;
    auto sim = startSimulatedPrinter({}, c);
    auto port = open(*sim);
    OnyxPrinterStatus_2 status;
    port->beginCheckedBlock(&status);
    // Going offline is reported in the status record, so a caller has to look at the offline flag
    // after both calls.
    EXPECT_EQ(status.offline, 1u);

    PrinterConditions atEnd;
    atEnd.offlineAtEnd = true;
    auto second = startSimulatedPrinter({}, atEnd);
    auto other = open(*second);
    // The same record is used again: the begin must clear the offline flag left by the first
    // printer before the end sets it.
    other->beginCheckedBlock(&status);
    EXPECT_EQ(status.offline, 0u);
    other->endCheckedBlock(&status);
    EXPECT_EQ(status.offline, 1u);
}

TEST(TcpTransport, EscPosStatusAndCheckedBlock) {
    PrinterSimConfig config;
    config.emulation = Emulation::EscPos;
    config.firmware = "SIM-ESCPOS Ver3.1";
    auto sim = startSimulatedPrinter(config);
    auto port = open(*sim, "escpos");
    PrinterConditions c;
    c.coverOpen = true;
    sim->setConditions(c);
    OnyxPrinterStatus_2 status;
    // In this emulation the answer to the prompt is awaited in the same call, so the open cover is
    // seen at once.
    port->getParsedStatus(&status);
    EXPECT_EQ(status.coverOpen, 1u);
    EXPECT_EQ(status.offline, 1u);
    EXPECT_EQ(status.compulsionSwitch, 0u);
    EXPECT_EQ(status.rawLength, 4u);
    EXPECT_EQ(containsHex(receivedHex(*sim), "1D 61 FF"), "");

    // Closes the cover again, so that the block begins with a printer that is online.
    sim->setConditions({});
    port->beginCheckedBlock(&status);
    EXPECT_EQ(status.offline, 0u);
    platform::Bytes job = platform::bytesOf("text");
    port->writePort(job, 0, 4);
    port->endCheckedBlock(&status);
    EXPECT_EQ(sim->counters().printEndCounter, 1);
    // The two searches share their first six bytes and differ after them, so each finds its own
    // place in the stream. The longer one also fixes the position of the status prompt 1D 61 FF
    // between the commands around it.
    EXPECT_EQ(containsHex(receivedHex(*sim),
                          "1B 1D 03 04 00 00 1B 1D 03 02 00 00 1D 61 FF 1B 1D 03 03 00 00"),
              "");
    EXPECT_EQ(containsHex(receivedHex(*sim), "1B 1D 03 04 00 00 1B 1D 03 01 00 00"), "");

    FirmwareDictionary firmware = port->getFirmwareInformation();
    // The text is split at "Ver": the model name keeps the blank before it, and the version is
    // what follows.
    EXPECT_EQ(firmware["ModelName"], "SIM-ESCPOS ");
    EXPECT_EQ(firmware["FirmwareVersion"], "3.1");
}

TEST(TcpTransport, AnEscPosStatusReplyShorterThanFourBytesFails) {
    PrinterSimConfig config;
    config.emulation = Emulation::EscPos;
    PrinterConditions c;
    // One byte short of the full reply. The port still opens, so the failure belongs to the status
    // read.
    c.statusReplyLength = 3;
    auto sim = startSimulatedPrinter(config, c);
    auto port = open(*sim, "escpos");
    OnyxPrinterStatus_2 status;
    platform::Error error;
    EXPECT_FALSE(port->getParsedStatus(&status, &error));
    // The description names the public call and the failure reason names the native one beneath
    // it; other failures in these tests follow the same pattern.
    EXPECT_EQ(error.description, "GetParsedStatus : PortException");
    EXPECT_EQ(error.userInfo["localizedFailureReason"], "Native GetParsedStatusEx failed");
}

TEST(TcpTransport, StatusPortRepliesFromSevenBytesOnAreDecoded) {
    struct Case {
        const char* reply;
        bool accepted;
        uint32_t offline;
        uint32_t etbAvailable;
        uint8_t etbCounter;
    };
    // A reply is refused when fewer than seven bytes came, when its second byte is 06 instead of
    // 86, or when its first byte is even. A first byte of 2F announces 15 bytes, yet the nine that
    // arrive are enough for the counter to count as available.
    const Case cases[] = {
        // The length byte announces 9 bytes; the 7 that carry the conditions are enough.
        {"23 86 00 00 00 00 00", true, 0, 0, 0},
        {"23 86 08 00 00 00 00", true, 1, 0, 0},
        {"2F 86 28 00 00 00 00 00 00", true, 1, 1, 0},
        {"23 86 00 00 00 00 00 02 00", true, 0, 1, 1},
        {"23 86 00 00 00 00", false, 0, 0, 0},
        {"23 06 00 00 00 00 00", false, 0, 0, 0},
        {"22 86 00 00 00 00 00", false, 0, 0, 0},
    };
    auto sim = startSimulatedPrinter();
    auto port = open(*sim);
    for (const Case& c : cases) {
        PrinterConditions conditions;
        conditions.onyxStatusPortReply = platform::bytesFromHex(c.reply);
        sim->setConditions(conditions);
        OnyxPrinterStatus_2 status;
        platform::Error error;
        EXPECT_EQ(port->getParsedStatus(&status, &error), c.accepted) << c.reply;
        if (!c.accepted) {
            EXPECT_EQ(error.userInfo["localizedFailureReason"], "Native GetParsedStatusEx failed");
            continue;
        }
        EXPECT_EQ(status.offline, c.offline) << c.reply;
        EXPECT_EQ(status.etbAvailable, c.etbAvailable) << c.reply;
        // The record keeps the number of bytes received, not the number that the first byte
        // announces.
        EXPECT_EQ(status.rawLength, conditions.onyxStatusPortReply->size()) << c.reply;
        EXPECT_EQ(status.etbCounter, c.etbCounter) << c.reply;
    }
}

TEST(TcpTransport, ReadsFirmwareThroughADataBlock) {
    auto sim = startSimulatedPrinter();
    auto port = open(*sim);
    // The firmware is asked for on the data connection, with the query 1B 23 2A 0A 00 checked
    // below. The whole text stays available afterwards, next to its two parts.
    FirmwareDictionary firmware = port->getFirmwareInformation();
    EXPECT_EQ(firmware["ModelName"], "SIM-PRINTER ");
    EXPECT_EQ(firmware["FirmwareVersion"], "2.0");
    EXPECT_EQ(port->firmwareInformation(), "SIM-PRINTER Ver2.0");
    EXPECT_EQ(containsHex(receivedHex(*sim), "1B 23 2A 0A 00"), "");
}

TEST(TcpTransport, NagleAndKeepAliveFollowTheSettingsLetters) {
    struct Case {
        const char* settings;
        int noDelay;
        int keepAlive;
    };
    // "n" leaves Nagle's algorithm on, so TCP_NODELAY becomes 0, and "a" turns keep-alive off.
    // "Nagle" has a capital N, which does not count, but its small "a" does, giving 1 and 0.
    const Case cases[] = {
        // The TCP transport reads "n" and "a" case-sensitively.
        {"", 1, 1},
        {"n", 0, 1},
        {"N", 1, 1},
        {"a", 1, 0},
        {"A", 1, 1},
        {"na", 0, 0},
        {"Nagle", 1, 0},
        // The Wi-Fi port reads them in any case; "portable" holds an "a".
        {"WL", 1, 1},
        {"WLN", 0, 1},
        {"wlA", 1, 0},
        {"WL,portable", 1, 0},
    };
    auto sim = startSimulatedPrinter();
    for (const Case& c : cases) {
        auto port = SMPort::getPort(sim->portName(), c.settings, 10000);
        ASSERT_NE(port, nullptr) << c.settings;
        // The port does not hand out its socket, so the options are read from this process's own
        // descriptor connected to that address.
        int fd = ownConnectionTo(sim->address(), 9100);
        ASSERT_GE(fd, 0) << c.settings;
        EXPECT_EQ(socketOption(fd, IPPROTO_TCP, TCP_NODELAY), c.noDelay) << c.settings;
        EXPECT_EQ(socketOption(fd, SOL_SOCKET, SO_KEEPALIVE), c.keepAlive) << c.settings;
        timeval receive{};
        socklen_t size = sizeof receive;
        ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, &size), 0);
        // The time-out of 10000 milliseconds is also set on the socket, as 10 seconds.
        EXPECT_EQ(receive.tv_sec, 10) << c.settings;
        // Released before the next case opens its own port, so that the lookup by address has one
        // connection to find.
        SMPort::releasePort(port);
    }
}

TEST(TcpTransport, SettingsNamingADataPortSkipTheProbe) {
    PrinterSimConfig config;
    config.dataPort = 9105;
    auto sim = startSimulatedPrinter(config);
    auto handle = OpenPort(sim->portName(), "9105", 10000, 1);
    ASSERT_TRUE(handle);
    EXPECT_EQ(dynamic_cast<TcpTransport&>(*handle->state).dataPort(), 9105);
    EXPECT_EQ(sim->counters().probes, 0);
    EXPECT_TRUE(IsUSBSharing(*handle));

    auto port = open(*sim, "9105");
    // Without the probe the model is unknown, and the port treats the printer as shared: it
    // reports an empty model name instead of asking.
    EXPECT_EQ(port->getFirmwareInformation()["ModelName"], "");
    EXPECT_EQ(port->modelNameFromFirmwareInformation(), std::nullopt);
    EXPECT_EQ(sim->counters().probes, 0);

    // A port is taken where 910 is followed by another digit, also behind other text. "9110" does
    // not contain 910, and "910a" has no digit after it.
    const std::pair<const char*, std::optional<uint16_t>> cases[] = {
        {"9105", 9105},       {"x;9109", 9109}, {"9110", std::nullopt}, {"910", std::nullopt},
        {"91", std::nullopt}, {"9100", 9100},   {"910a", std::nullopt}};
    for (auto [settings, port] : cases) {
        EXPECT_EQ(dataPortFromSettings(settings), port) << settings;
    }
}

TEST(TcpTransport, ADroppedConnectionIsMadeAgainOnTheNextWrite) {
    PrinterConditions c;
    c.dropOnNextData = true;
    auto sim = startSimulatedPrinter({}, c);
    auto port = open(*sim);
    platform::Bytes first = platform::bytesOf("first");
    port->writePort(first, 0, 5);
    // The drop has to have happened before the second write; otherwise that write could still go
    // into the old connection and be lost.
    ASSERT_TRUE(sim->waitUntil([](const PrinterCounters& c) { return c.drops == 1; }, 10s));
    platform::Bytes second = platform::bytesOf("second");
    // The caller sees a full write of six bytes and no error, although a new connection was made
    // for it.
    EXPECT_EQ(port->writePort(second, 0, 6), 6u);
    ASSERT_TRUE(sim->waitUntil(
        [](const PrinterCounters& c) { return c.dataConnections == 2 && c.dataBytes >= 11; }, 10s));
    EXPECT_EQ(platform::textOf(sim->received()).substr(0, 11), "firstsecond");
}

TEST(TcpTransport, ARefusedPrinterDoesNotOpen) {
    // Nothing was started on this address, so the connection is refused; the next line fails
    // already when the address is parsed.
    EXPECT_EQ(SMPort::getPort("TCP:" + freshLoopbackAddress(), "", 10000), nullptr);
    EXPECT_EQ(SMPort::getPort(std::string("TCP:not-an-address"), "", 10000), nullptr);
}

TEST(TcpTransport, ASilentPrinterEndsInTheTimeOut) {
    PrinterConditions silent;
    silent.noReply = true;
    PrinterSimConfig config;
    // This model gives its status on the data connection, and without that first status the port
    // does not open.
    config.interfaceModel = "IFBD-HE05/06";
    auto quiet = startSimulatedPrinter(config, silent);
    EXPECT_EQ(SMPort::getPort(quiet->portName(), "", 10000), nullptr);

    auto sim = startSimulatedPrinter();
    auto port = open(*sim);
    // The printer falls silent only once the port is open, so it is the begin of the block that
    // runs into the time-out.
    sim->setConditions(silent);
    OnyxPrinterStatus_2 status;
    platform::Error error;
    EXPECT_FALSE(port->beginCheckedBlock(&status, &error));
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(error.description, "BeginCheckedBlock : PortException");
    EXPECT_EQ(error.userInfo["localizedFailureReason"], "Native BeginCheckedBlockEx failed");
}

TEST(TcpTransport, AStalledPrinterEndsInTheTimeOut) {
    PrinterConditions stalled;
    stalled.stall = true;
    PrinterSimConfig config;
    config.interfaceModel = "IFBD-HE05/06";
    auto sim = startSimulatedPrinter(config, stalled);
    // Stalled from the start, the printer lets the opening fail with a null port, just as a silent
    // one does.
    EXPECT_EQ(SMPort::getPort(sim->portName(), "", 10000), nullptr);
}

TEST(TcpTransport, KeepsAPartlyReceivedFrameForTheNextRead) {
    std::string address;
    printerport::Socket listener = listenAsPrinter(address);
    ASSERT_TRUE(listener.valid());
    // The printer sends each piece only when the test asks, so the first read sees half a frame.
    std::thread printer([&] {
        printerport::Socket c(::accept(listener.fd(), nullptr, nullptr));
        // The status that opening the port waits for. It has to come unasked, as the settings
        // below name the data port and so no probe is sent.
        platform::Bytes status = platform::bytesFromHex("23 06 00 00 00 00 00 00 00");
        sendSome(c.fd(), status.data(), status.size());
        // A nine-byte status followed by a data block whose length 00 02 precedes the two bytes 41
        // 42. The first 12 bytes end inside the header of the block, so the payload length is not
        // known yet.
        platform::Bytes frame =
            platform::bytesFromHex("23 86 00 00 00 00 00 00 00 00 08 00 00 3A 42 00 02 41 42");
        uint8_t go = 0;
        receiveSome(c.fd(), &go, 1);
        sendSome(c.fd(), frame.data(), 12);
        receiveSome(c.fd(), &go, 1);
        sendSome(c.fd(), frame.data() + 12, frame.size() - 12);
        // Keeps the connection open until the test has finished reading.
        receiveSome(c.fd(), &go, 1);
    });
    auto port = SMPort::getPort("TCP:" + address, "9100", 10000);
    platform::Bytes go{0x01};
    platform::Bytes buffer(16, 0);
    // Starts at 1, so that a 0 can only come from the read itself.
    uint32_t first = 1;
    uint32_t second = 0;
    if (port) {
        port->writePort(go, 0, 1, nullptr);
        // Gives 0 whether the first piece has arrived or not, since a block is handed over only
        // when it is complete. The bytes taken so far must be kept, or the rest would be read as
        // the start of a new frame.
        first = port->readPort(buffer, 0, 16, nullptr);
        port->writePort(go, 0, 1, nullptr);
        // A read with nothing arrived yet gives 0 at once; poll as callers do.
        auto deadline = std::chrono::steady_clock::now() + 5s;
        do {
            // Writes from offset 4, so the payload must land in buffer[4] and buffer[5], as
            // checked below.
            second = port->readPort(buffer, 4, 12, nullptr);
        } while (second == 0 && std::chrono::steady_clock::now() < deadline);
        port->writePort(go, 0, 1, nullptr);
    }
    // Joined before the first assertion that may leave the test, because destroying a thread that
    // is still joinable ends the process.
    printer.join();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(buffer[4], 'A');
    EXPECT_EQ(buffer[5], 'B');
}

TEST(TcpTransport, TheStatusDrainWaitsForTheRestOfAFrame) {
    std::string address;
    printerport::Socket listener = listenAsPrinter(address);
    ASSERT_TRUE(listener.valid());
    std::promise<void> go;
    std::promise<void> halfSent;
    // The answer to the first status prompt comes in two pieces: the conditions of a 9-byte
    // status, then, after the next prompt, its counter bytes.
    std::thread printer([&] {
        printerport::Socket c(::accept(listener.fd(), nullptr, nullptr));
        sendHex(c.fd(), "23 06 00 00 00 00 00 00 00");
        uint8_t prompt = 0xFF;
        receiveSome(c.fd(), &prompt, 1);
        // Holds the answer back until the first status read has returned, so that read can only
        // report the status sent at opening.
        go.get_future().wait();
        sendHex(c.fd(), "23 06 08 00");
        halfSent.set_value();
        receiveSome(c.fd(), &prompt, 1);
        sendHex(c.fd(), "00 00 00 02 00");
        // Takes further prompts until the port closes its connection, which is what ends this
        // thread.
        while (receiveSome(c.fd(), &prompt, 1) > 0) {
        }
    });
    auto port = SMPort::getPort("TCP:" + address, "9100", 10000);
    OnyxPrinterStatus_2 before;
    OnyxPrinterStatus_2 after;
    // Failures are collected in a flag and asserted after the join, since leaving the test here
    // would abandon the running thread.
    bool read = port && port->getParsedStatus(&before, nullptr);
    // Set even when the port did not open, so a printer thread waiting for it cannot hang.
    go.set_value();
    halfSent.get_future().wait();
    // The next status read finds the first piece waiting, and the rest only after its prompt.
    read = read && waitReadable(ownConnectionTo(address, 9100), 10000) &&
           port->getParsedStatus(&after, nullptr);
    // Has to come before the join: the printer thread leaves its loop only when the connection
    // closes.
    SMPort::releasePort(port);
    printer.join();
    ASSERT_TRUE(read);
    EXPECT_EQ(before.offline, 0u);
    // The offline bit 0x08 is in the first piece and the counter byte 0x02 in the second, so both
    // values are right only if the two were joined into one status.
    EXPECT_EQ(after.offline, 1u);
    EXPECT_EQ(after.etbCounter, 1);
}

TEST(TcpTransport, TheStatusDrainKeepsEveryDataBlockUntilRead) {
    auto sim = startSimulatedPrinter();
    auto port = open(*sim);
    // Two queries in one write, one for the firmware and one for the first dip switch, so two data
    // blocks wait when the status is read.
    platform::Bytes queries = platform::bytesFromHex("1B 23 2A 0A 00 1B 23 2C 31 0A 00");
    port->writePort(queries, 0, uint32_t(queries.size()));
    ASSERT_TRUE(sim->waitUntil([](const PrinterCounters& c) { return c.queries == 2; }, 5s));
    OnyxPrinterStatus_2 status;
    port->getParsedStatus(&status);
    // The zero byte is appended separately, because in a literal it would end the string too
    // early.
    const std::string firmware = "\x1B#*,SIM-PRINTER Ver2.0\n" + std::string(1, '\0');
    const std::string dipSwitches = "\x1B#,1\x0F\n" + std::string(1, '\0');
    platform::Bytes reply(64, 0);
    // Five bytes end inside the first block; the next read must go on from there and then pass
    // into the second block.
    uint32_t n = port->readPort(reply, 0, 5);
    n += port->readPort(reply, n, 64 - n);
    reply.resize(n);
    EXPECT_EQ(platform::textOf(reply), firmware + dipSwitches);
}

TEST(TcpTransport, RefusesBuffersThatDoNotHoldTheRange) {
    auto sim = startSimulatedPrinter();
    auto port = open(*sim);
    platform::Bytes small(4, 0);
    platform::Error error;
    // In 32 bits 2 + 0xFFFFFFFF wraps around to 1, which would seem to fit into four bytes. The
    // range check has to hold without that sum.
    EXPECT_EQ(port->readPort(small, 2, 0xFFFFFFFF, &error), 0u);
    EXPECT_EQ(error.userInfo["localizedFailureReason"], "Native ReadPort failed");
    EXPECT_EQ(error.description, "ReadPort : PortException");
    EXPECT_EQ(port->writePort(small, 3, 2, &error), 0u);
    EXPECT_EQ(error.description, "WritePort : PortException");
    // The refusal comes before anything is sent, so the printer has received no data at all.
    EXPECT_EQ(sim->counters().dataBytes, 0u);
}

TEST(TcpTransport, DipSwitchesOfADrawerAndTheNewestReplyWins) {
    PrinterSimConfig config;
    config.firmware = "DK-AirCash Ver2.0";
    config.dipSwitch1 = 0x0F;
    config.dipSwitch2 = 0xF0;
    PrinterConditions c;
    // The printer repeats its replies, so an old one may still be waiting when the switches are
    // asked for again.
    c.duplicateReplies = true;
    auto sim = startSimulatedPrinter(config, c);
    auto port = open(*sim);
    DipSwitchTable table = port->getDipSwitchInformation();
    // Bit 0 is the switch ending in 1 and bit 7 the one ending in 8: 0x0F turns on DIPSW11 to
    // DIPSW14, and 0xF0 turns on DIPSW25 to DIPSW28.
    EXPECT_EQ(table["DIPSW11"], "YES");
    EXPECT_EQ(table["DIPSW15"], "NO");
    EXPECT_EQ(table["DIPSW21"], "NO");
    EXPECT_EQ(table["DIPSW28"], "YES");
    sim->setDipSwitches(0x02, 0x01);
    table = port->getDipSwitchInformation();
    EXPECT_EQ(table["DIPSW11"], "NO");
    EXPECT_EQ(table["DIPSW12"], "YES");
    EXPECT_EQ(table["DIPSW21"], "YES");
    EXPECT_EQ(table["DIPSW28"], "NO");
    auto blocks = port->dipSwitchInformation();
    ASSERT_TRUE(blocks);
    // The raw form is the number of the switch as a character, followed by its eight bits.
    EXPECT_EQ((*blocks)[0], (platform::Bytes{'1', 0x02}));
}

TEST(TcpTransport, DipSwitchesAreRefusedForOtherModelsAndOldFirmware) {
    // The model is checked as well as the version; both are taken from the firmware text, and each
    // refusal gives its own reason.
    const std::pair<const char*, const char*> cases[] = {
        {"SIM-PRINTER Ver2.0", "This model is not supported this method"},
        {"DK-AirCash Ver1.0", "This version of firmware is not supported this method"},
    };
    for (auto [firmware, reason] : cases) {
        PrinterSimConfig config;
        config.firmware = firmware;
        auto sim = startSimulatedPrinter(config);
        auto port = open(*sim);
        platform::Error error;
        EXPECT_FALSE(port->getDipSwitchInformation(&error));
        EXPECT_EQ(error.description, "GetDipSwitchInformation : PortException");
        EXPECT_EQ(error.userInfo["localizedFailureReason"], reason);
    }
}

TEST(TcpTransport, ADrawerRaisesTheEndTimeOutByItsButtonSecurity) {
    // The two top bits of the first dip switch choose the time-out. The port is opened with 10000,
    // so 0xC0 leaves that value as it is and the other three raise it.
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x40, 20000}, {0x80, 15000}, {0xC0, 10000}, {0x00, 30000}};
    for (auto [dip, endTimeout] : cases) {
        PrinterSimConfig config;
        config.interfaceModel = "DK-AirCash";
        config.firmware = "DK-AirCash Ver2.0";
        config.dipSwitch1 = dip;
        auto sim = startSimulatedPrinter(config);
        auto port = open(*sim);
        OnyxPrinterStatus_2 status;
        port->beginCheckedBlock(&status);
        EXPECT_EQ(port->endCheckedBlockTimeoutMillis(), endTimeout) << int(dip);
    }
}

TEST(TcpTransport, AClosedPeerNeverRaisesASignal) {
    printerport::Socket listener(::socket(AF_INET, SOCK_STREAM, 0));
    // Port 0 lets the system choose a free one; getsockname below finds out which it was.
    sockaddr_in a = endpoint(*parseIPv4("127.0.0.1"), 0);
    socklen_t size = sizeof a;
    ASSERT_EQ(bind(listener.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener.fd(), 1), 0);
    getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&a), &size);
    printerport::Socket client = connectTcp(a, 1000);
    ASSERT_TRUE(client.valid());
    { printerport::Socket accepted(::accept(listener.fd(), nullptr, nullptr)); }
    // The end of the stream also makes a socket readable, so this waits until the hang-up has
    // arrived.
    ASSERT_TRUE(waitReadable(client.fd(), 5000));
    EXPECT_TRUE(peerHasHungUp(client.fd()));
    platform::Bytes data(1024, 0x55);
    ssize_t result = 0;
    // The first sends after the hang-up may still succeed, because the reset from the peer has to
    // come back first. A later one must return an error; a SIGPIPE would end the whole test
    // process.
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = sendSome(client.fd(), data.data(), data.size());
    }
    EXPECT_LT(result, 0);
    uint8_t byte = 0;
    // A negative size is answered with an error too.
    EXPECT_LT(receiveSome(client.fd(), &byte, -1), 0);
}

TEST(TcpTransport, TheOpenedPortKeepsRaisedTimeOuts) {
    auto sim = startSimulatedPrinter();
    // 10000 is the least time-out a port keeps: smaller values are raised to it, and 10001 stays.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 10000}, {5000, 10000}, {10001, 10001}};
    for (auto [given, kept] : cases) {
        auto port = SMPort::getPort(sim->portName(), "", given);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->timeoutMillis(), kept) << given;
        EXPECT_EQ(port->endCheckedBlockTimeoutMillis(), kept) << given;
        EXPECT_EQ(port->portName(), sim->portName());
        EXPECT_TRUE(port->connected());
        port->setEndCheckedBlockTimeoutMillis(5000);
        // The setter raises to the same fixed minimum, not to the time-out given at opening: in
        // the last case 5000 becomes 10000 and not 10001.
        EXPECT_EQ(port->endCheckedBlockTimeoutMillis(), 10000u);
        SMPort::releasePort(port);
        EXPECT_EQ(port, nullptr);
    }
}

TEST(TcpTransport, TheModelProbeIsThe28ByteRequest) {
    // Fixed byte by byte, because a port opened without a data port in its settings learns the
    // model through this request.
    EXPECT_EQ(hexString(commands::modelProbe),
              "53 54 52 5F 42 43 41 53 54 00 00 00 00 00 00 00 52 51 "
              "31 2E 30 2E 30 00 00 1C 64 31");
}

TEST(TcpTransport, AStaleDipSwitchReplyIsNotTakenForTheNewOne) {
    auto sim = startSimulatedPrinter();
    auto handle = OpenPort(sim->portName(), "", 10000, 1);
    ASSERT_TRUE(handle);
    platform::Bytes query = commands::dipSwitchQuery(1);
    uint32_t sent = 0;
    ASSERT_TRUE(WritePort(*handle, query.data(), uint32_t(query.size()), sent));
    // Waits until the first query has been answered for the old switches, before they change; its
    // reply then lies unread on the connection.
    ASSERT_TRUE(sim->waitUntil([](const PrinterCounters& c) { return c.queries == 1; }, 5s));
    sim->setDipSwitches(0x02, 0x04);
    ASSERT_TRUE(RetrieveDipSwitchInformation(*handle));
    // Both values are the new ones, so the waiting reply was passed over although it has the same
    // form as the one wanted.
    EXPECT_EQ(GetDipSwitchInformation(*handle, 1), std::string("1\x02"));
    EXPECT_EQ(GetDipSwitchInformation(*handle, 2), std::string("2\x04"));
}

TEST(TcpTransport, ASharedInterfaceAnswersFirmwareWithoutAsking) {
    PrinterSimConfig config;
    config.interfaceModel = "TSP100LAN";
    config.printerModel = "TSP143 (STR_T-001)";
    auto sim = startSimulatedPrinter(config);
    auto port = open(*sim);
    FirmwareDictionary firmware = port->getFirmwareInformation();
    // The interface model found at opening serves as the model name and the version stays empty.
    // The two counters at the end show that the printer was not asked.
    EXPECT_EQ(firmware["ModelName"], "TSP100LAN");
    EXPECT_EQ(firmware["FirmwareVersion"], "");
    EXPECT_EQ(sim->counters().queries, 0);
    EXPECT_EQ(sim->counters().statusPortRequests, 0);
}
