/*
 * Runs the portable TCP transport against a simulated printer in portable emulation. The firmware
 * text given to the simulator decides whether a port opens and whether checked blocks use a
 * handshake. The tests then compare the results seen through the port with the bytes and counters
 * recorded by the simulator.
 */
#include "printer-port/NativePort.h"
#include "printer-port/PortableTcpTransport.h"
#include "printer-port/SMPort.h"
#include "printer-port/tests/SimulatedPrinter.h"

#include <gtest/gtest.h>

using namespace printerport;
using namespace printersim;
using platform::hexString;

namespace {

PrinterSimConfig portable(const char* firmware) {
    PrinterSimConfig config;
    config.emulation = Emulation::Portable;
    config.firmware = firmware;
    return config;
}

} // namespace

TEST(PortableTcp, OpensOnlyBehindTheFirmwareGate) {
    auto sim = startSimulatedPrinter(portable("SM-T300 Ver2.4"));
    auto handle = OpenPort(sim->portName(), "mini", 10000, 2);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->type, NativePortPortableTCP);
    EXPECT_EQ(GetFirmwareInformation(*handle), "SM-T300 Ver2.4");
    // These five bytes are all that the printer received for both the open and the firmware query.
    EXPECT_EQ(hexString(sim->received()), "10 04 04 1B 1D");
    // Opening by address sends no discovery probe.
    EXPECT_EQ(sim->counters().probes, 0);

    // The version is the same as above; only SM has become XX, and that keeps the port from
    // opening.
    auto other = startSimulatedPrinter(portable("XX-T300 Ver2.4"));
    EXPECT_EQ(SMPort::getPort(other->portName(), "mini", 10000), nullptr);
    // The mixed-case prefix gives no handle here, although parseParametersWithPortName reads it as
    // TCP.
    EXPECT_EQ(OpenPort("Tcp:" + sim->address(), "mini", 10000, 2), nullptr);
}

TEST(PortableTcp, ReadsTheOneByteStatus) {
    auto sim = startSimulatedPrinter(portable("SM-T300 Ver2.4"));
    auto port = SMPort::getPort(sim->portName(), "portable;escpos", 10000);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->getOnlineStatus());
    PrinterConditions c;
    c.paperOut = true;
    c.coverOpen = true;
    // The conditions change after the port is open, so the status below has to come from a fresh
    // reading.
    sim->setConditions(c);
    OnyxPrinterStatus_2 status;
    port->getParsedStatus(&status);
    EXPECT_EQ(status.receiptPaperEmpty, 1u);
    EXPECT_EQ(status.coverOpen, 1u);
    EXPECT_EQ(status.offline, 1u);
    EXPECT_EQ(status.rawLength, 1u);
    // Paper out is bit 01 and cover open is bit 02, together 03. Either of them also makes the
    // printer offline.
    EXPECT_EQ(status.raw[0], 0x03);
}

TEST(PortableTcp, RunsTheAcknowledgedCheckedBlock) {
    auto sim = startSimulatedPrinter(portable("SM-T300 Ver2.4"));
    auto port = SMPort::getPort(sim->portName(), "mini", 10000);
    ASSERT_NE(port, nullptr);
    OnyxPrinterStatus_2 status;
    port->beginCheckedBlock(&status);
    EXPECT_TRUE(port->checkedBlockSupport());
    platform::Bytes job = platform::bytesOf("portable");
    port->writePort(job, 0, uint32_t(job.size()));
    port->endCheckedBlock(&status);
    EXPECT_EQ(sim->counters().checkedBlocks, 1);
    std::string hex = hexString(sim->received());
    // 70 is the first letter of the job, so the three opening commands must come directly before
    // the data.
    EXPECT_EQ(containsHex(hex, "1B 1C 15 05 00 00 1B 1C 15 06 00 00 1B 1C 15 05 00 00 70"), "");
    // 6C 65 are the job's last letters. The closing command must follow them at once, and then the
    // status request.
    EXPECT_EQ(containsHex(hex, "6C 65 1B 1C 15 06 00 00 10 04 04"), "");
}

TEST(PortableTcp, OldFirmwareSkipsTheHandshake) {
    // 2.3 is just below the 2.4 used above: the port still opens, but checked blocks run without
    // the handshake.
    auto sim = startSimulatedPrinter(portable("SM-T300 Ver2.3"));
    auto port = SMPort::getPort(sim->portName(), "mini", 10000);
    ASSERT_NE(port, nullptr);
    OnyxPrinterStatus_2 status;
    port->beginCheckedBlock(&status);
    EXPECT_FALSE(port->checkedBlockSupport());
    port->endCheckedBlock(&status);
    EXPECT_EQ(sim->counters().checkedBlocks, 0);
    // The expected text is the helper's own report of a missing sequence, so this passes only if
    // the handshake was not sent.
    EXPECT_EQ(containsHex(hexString(sim->received()), "1B 1C 15"),
              "1B 1C 15 missing in " + hexString(sim->received()));
}

TEST(PortableTcp, DecodesTheStatusByte) {
    struct Case {
        uint8_t byte;
        uint32_t offline, paperEmpty, coverOpen, blackMark;
    };
    // Bits 01, 02 and 04 stand for paper, cover and black mark, and each of them also sets
    // offline.
    const Case cases[] = {{0x00, 0, 0, 0, 0},
                          {0x01, 1, 1, 0, 0},
                          {0x02, 1, 0, 1, 0},
                          {0x04, 1, 0, 0, 1},
                          {0x07, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        OnyxPrinterStatus_2 s;
        // Set beforehand to show that decoding clears what an earlier status left behind.
        s.stackerFull = 1;
        decodePortableTcpStatus(s, c.byte);
        EXPECT_EQ(s.offline, c.offline) << int(c.byte);
        EXPECT_EQ(s.receiptPaperEmpty, c.paperEmpty) << int(c.byte);
        EXPECT_EQ(s.coverOpen, c.coverOpen) << int(c.byte);
        EXPECT_EQ(s.receiptBlackMarkDetection, c.blackMark) << int(c.byte);
        EXPECT_EQ(s.stackerFull, 0u);
        EXPECT_EQ(s.rawLength, 1u);
    }
    // Bit 01 may be set or clear. 0x24 fails because bit 02 is missing, and 0xA6 because bit 80 is
    // set.
    EXPECT_TRUE(isCheckedBlockAcknowledgement(0x26));
    EXPECT_TRUE(isCheckedBlockAcknowledgement(0x27));
    EXPECT_FALSE(isCheckedBlockAcknowledgement(0x24));
    EXPECT_FALSE(isCheckedBlockAcknowledgement(0xA6));
}
