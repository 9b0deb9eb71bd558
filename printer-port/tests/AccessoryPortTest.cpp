/*
 * Tests the Bluetooth and USB accessory ports against simulated printers. Some tests build a port
 * class directly to look at one step, such as the choice of accessory or the parsing of settings;
 * others go through SMPort::getPort and compare the exact bytes the printer received. Two tests
 * play the printer themselves on a raw descriptor, to control how a reply is split. Ports opened
 * through getPort also register their Bluetooth name, so a test must let go of one port before it
 * opens the same name again.
 */
#include "platform/foundation/Log.h"
#include "printer-port/ExternalAccessoryPort.h"
#include "printer-port/OpenBluetoothNames.h"
#include "printer-port/SMPort.h"
#include "printer-port/tests/AccessoryFixture.h"

#include <dirent.h>
#include <unistd.h>

#include <thread>

using namespace printerport;
using printersim::Emulation;
using printersim::PrinterSimConfig;

namespace {

class AccessoryPort : public AccessoryFixture {};

// The count includes the "." and ".." entries and the descriptor opendir itself uses, so it is
// only good for comparing two calls.
size_t openDescriptors() {
    size_t count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir)) {
        ++count;
    }
    closedir(dir);
    return count;
}

} // namespace

// The prefix and a MAC address match in any letter case, but an accessory name must match exactly:
// "BT:Printer2" finds nothing although printer2 is attached. A bare prefix takes the first printer
// that fits the interface. The manufacturer counts too, which is why "BT:other" fails.
TEST_F(AccessoryPort, ChoosesTheAccessoryThePortNameMeans) {
    auto& usb = addPrinter(info("usb1", "TSP650U"));
    auto& other = addPrinter(info("other", "SM-L200", "someone else"));
    // Attached directly to the backend because info() always fills in the printer protocol, and
    // this accessory must lack it. The handler closes its descriptor should a session ever be
    // opened.
    auto wrongProtocol =
        backend->attach({"noproto", "onyx", "SM-L200", "", {"x.y"}}, [](int fd) { ::close(fd); });
    auto& first = addPrinter(info("printer1", "SM-L200", "ONYX", "001162AABBCC"));
    auto& second = addPrinter(info("printer2", "SM-L200", "onyx", "001162AABBDD"));
    struct Case {
        const char* name;
        printersim::AccessoryPrinter* chosen;
    };
    const Case cases[] = {
        {"BT:", &first},
        {"bt:", &first},
        {"BT:printer2", &second},
        {"BT:00:11:62:aa:bb:dd", &second},
        {"bt:00:11:62:AA:BB:DD", &second},
        {"BT:Printer2", nullptr},
        {"BT:usb1", nullptr},
        {"BT:other", nullptr},
        {"BT:noproto", nullptr},
        {"USB:", &usb},
        {"usb:usb1", &usb},
        {"USB:printer1", nullptr},
    };
    for (const Case& c : cases) {
        // sessionsOpened keeps counting over the whole test, so each case compares against the
        // counts taken just before it.
        int before[4] = {usb.accessory()->sessionsOpened(), other.accessory()->sessionsOpened(),
                         first.accessory()->sessionsOpened(), second.accessory()->sessionsOpened()};
        std::string name = c.name;
        bool isUsb = name.size() > 3 && (name[0] == 'u' || name[0] == 'U');
        std::unique_ptr<ExternalAccessoryPort> port;
        if (isUsb) {
            port = std::make_unique<USBPort>(name, "", 10000, 1);
        } else {
            port = std::make_unique<BluetoothPort>(name, "", 10000, 1);
        }
        EXPECT_EQ(port->open(), c.chosen != nullptr) << c.name;
        printersim::AccessoryPrinter* all[4] = {&usb, &other, &first, &second};
        // Looking at all four printers shows that the right one was opened and also that no other
        // was touched on the way.
        for (int i = 0; i < 4; ++i) {
            int opened = all[i]->accessory()->sessionsOpened() - before[i];
            EXPECT_EQ(opened, all[i] == c.chosen ? 1 : 0) << c.name << " accessory " << i;
        }
    }
    EXPECT_EQ(wrongProtocol->sessionsOpened(), 0);
}

// The block answers in upper case while the port name is in lower case, so this also covers
// matching an address from the block without regard to case.
TEST_F(AccessoryPort, AnInstalledMacSourceAnswersForTheAccessories) {
    auto& printer = addPrinter(info("printer1", "SM-L200", "onyx", ""));
    Util::setMACAddressSourceBlock([](const platform::accessory::Accessory& a) {
        return a.name() == "printer1" ? std::string("AA:BB:CC:DD:EE:FF") : std::string();
    });
    BluetoothPort port("BT:aa:bb:cc:dd:ee:ff", "", 10000, 1);
    EXPECT_TRUE(port.open());
    EXPECT_EQ(printer.accessory()->sessionsOpened(), 1);
}

TEST_F(AccessoryPort, ADkAirCashIsKnownByItsModelOnBluetoothOnly) {
    addPrinter(info("drawer", "SAC10"));
    BluetoothPort bluetooth("BT:drawer", "", 10000, 1);
    ASSERT_TRUE(bluetooth.open());
    EXPECT_TRUE(bluetooth.isDKAirCash());
    // This port is never opened. The attached accessory is the same drawer, yet the USB class does
    // not report it as a DK-AirCash.
    USBPort usb("USB:", "", 10000, 1);
    EXPECT_FALSE(usb.isDKAirCash());
    EXPECT_DOUBLE_EQ(usb.secInterval(), 0.02);
}

// The value is read from the settings by the constructor, so no port is opened here. The option is
// a lower-case d with a number up to 255, and -1 stands for no usable option: d255 would still be
// accepted, while d256 and d300 count as absent. Leading zeros do no harm, so d0010 gives 10. The
// 20-digit number does not fit in 64 bits and must give -1 instead of wrapping to some small
// value.
TEST_F(AccessoryPort, DataCancelTimeOutComesFromTheSettings) {
    struct Case {
        const char* settings;
        int64_t seconds;
    };
    for (const Case& c : {Case{"portable;d10", 10}, Case{"d255", 255}, Case{"d256", -1},
                          Case{"d300", -1}, Case{"portable", -1}, Case{"D10", -1},
                          Case{"d0010", 10}, Case{"d99999999999999999999", -1}}) {
        BluetoothPort port("BT:", c.settings, 10000, 1);
        EXPECT_EQ(port.dataTimeoutSeconds(), c.seconds) << c.settings;
    }
}

// The onyx status request and a reply that arrives in three pieces.
TEST_F(AccessoryPort, OnyxStatusIsGatheredAcrossPolls) {
    int device = -1;
    // The handler hands over the device's end of the session. The test then owns that descriptor
    // and closes it at the end.
    backend->attach(info("printer1"), [&](int fd) { device = fd; });
    BluetoothPort port("BT:printer1", "", 10000, 1);
    ASSERT_TRUE(port.open());
    // Started only after open() has succeeded, because the thread uses the descriptor that the
    // session handler stored.
    std::thread printer([&] {
        uint8_t request[13];
        size_t got = 0;
        // A read may return part of the request or nothing yet, so the loop runs until all 13
        // bytes are in. Answering earlier would not show that the request was sent whole.
        while (got < 13) {
            ssize_t n = ::read(device, request + got, 13 - got);
            if (n > 0) {
                got += size_t(n);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        EXPECT_EQ(platform::hexString(platform::Bytes(request, request + 13)),
                  "1B 2A 72 42 1B 1D 03 04 00 00 1B 06 01");
        // A status of 9 bytes with the cover open, split over polls.
        const uint8_t status[] = {0x23, 0x86, 0x28, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00};
        // The pieces are 3, 4 and 2 bytes with 300 ms between them, so the port has to keep the
        // earlier pieces and go on polling until all 9 are there.
        ASSERT_EQ(::write(device, status, 3), 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(::write(device, status + 3, 4), 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(::write(device, status + 7, 2), 2);
    });
    OnyxPrinterStatus_2 status;
    EXPECT_TRUE(port.getParsedStatus(status, 2));
    // Joined before the fields are checked and the descriptor is closed, since the thread still
    // uses both the descriptor and this stack frame.
    printer.join();
    EXPECT_EQ(status.rawLength, 9u);
    EXPECT_EQ(status.coverOpen, 1u);
    EXPECT_EQ(status.offline, 1u);
    EXPECT_EQ(status.etbCounter, 1);
    ::close(device);
}

// A firmware reply that straddles two reads is still found.
TEST_F(AccessoryPort, FirmwareReplySplitOverReadsIsGathered) {
    int device = -1;
    backend->attach(info("printer1"), [&](int fd) { device = fd; });
    BluetoothPort port("BT:printer1", "", 10000, 1);
    ASSERT_TRUE(port.open());
    std::thread printer([&] {
        uint8_t request[5];
        size_t got = 0;
        while (got < 5) {
            ssize_t n = ::read(device, request + got, 5 - got);
            got += n > 0 ? size_t(n) : 0;
        }
        platform::Bytes reply =
            platform::bytesFromHex("1B 23 2A 2C 53 4D 20 56 65 72 32 2E 30 0A 00");
        // The first 8 bytes end after "SM V", so the cut falls inside the word "Ver". The other 7
        // bytes follow 300 ms later.
        ASSERT_EQ(::write(device, reply.data(), 8), 8);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(::write(device, reply.data() + 8, reply.size() - 8), ssize_t(reply.size() - 8));
    });
    EXPECT_TRUE(port.retrieveFirmwareInformation2());
    printer.join();
    // The text comes without the four bytes in front of it and without the closing 0A 00.
    EXPECT_EQ(port.firmwareInformation(), "SM Ver2.0");
    ::close(device);
}

TEST_F(AccessoryPort, EscPosStatusCombinesTheThreeRealTimeReplies) {
    PrinterSimConfig config;
    config.emulation = Emulation::EscPos;
    auto& printer = addPrinter(info("printer1"), config);
    printersim::PrinterConditions conditions;
    conditions.coverOpen = true;
    // Cover and paper are set together, so the result must hold facts from more than one reply.
    conditions.paperOut = true;
    printer.printer().setConditions(conditions);
    auto port = SMPort::getPort(std::string("BT:printer1"), "escpos", 10000);
    ASSERT_TRUE(port);
    OnyxPrinterStatus_2 status;
    port->getParsedStatus(&status);
    EXPECT_EQ(status.coverOpen, 1u);
    EXPECT_EQ(status.offline, 1u);
    EXPECT_EQ(status.receiptPaperEmpty, 1u);
    // After the six opening bytes come three real-time requests, DLE EOT with 1, 2 and 4, in this
    // order.
    EXPECT_EQ(receivedHex(printer.printer()), "1B 1D 03 04 00 00 10 04 01 10 04 02 10 04 04");
}

TEST_F(AccessoryPort, PortableOnyxCheckedBlockSetsTheDataCancelTimeOutFirst) {
    auto& printer = addPrinter(info("printer1"));
    auto port = SMPort::getPort(std::string("BT:printer1"), "portable;d10", 10000);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->deviceType(), 2);
    OnyxPrinterStatus_2 status;
    port->beginCheckedBlock(&status);
    // The begin commands may still be on their way when beginCheckedBlock returns, so the test
    // waits for the expected ending before it looks at the text.
    std::string sent = receivedEndingWith(printer.printer(), "1B 1D 03 05 01 0A 1B 1D 03 03 00 00");
    EXPECT_NE(sent.find("1B 1E 45 00"), std::string::npos) << sent;
    // Twelve bytes print as 12 * 3 - 1 = 35 characters. The 0A in the first command is the 10 of
    // "d10", and that command must come before the one that starts the block.
    EXPECT_EQ(sent.substr(sent.size() - 35), "1B 1D 03 05 01 0A 1B 1D 03 03 00 00") << sent;
    platform::Bytes job = platform::bytesOf("hello\n");
    EXPECT_EQ(port->writePort(job, 0, uint32_t(job.size())), job.size());
    port->endCheckedBlock(&status);
    EXPECT_EQ(status.offline, 0u);
    EXPECT_EQ(printer.printer().counters().etbCounter, 2);
}

// "d300" is out of range and so counts as no option, which must leave out the 1B 1D 03 05 command
// entirely instead of sending a cut-down value.
TEST_F(AccessoryPort, WithoutADataCancelOptionOnlyTheStartIsSent) {
    auto& printer = addPrinter(info("printer1"));
    auto port = SMPort::getPort(std::string("BT:printer1"), "d300", 10000);
    ASSERT_TRUE(port);
    OnyxPrinterStatus_2 status;
    port->beginCheckedBlock(&status);
    std::string sent = receivedEndingWith(printer.printer(), "1B 1D 03 03 00 00");
    EXPECT_EQ(sent.find("1B 1D 03 05"), std::string::npos) << sent;
    // Six bytes print as 6 * 3 - 1 = 17 characters.
    EXPECT_EQ(sent.substr(sent.size() - 17), "1B 1D 03 03 00 00") << sent;
}

TEST_F(AccessoryPort, ButtonSecurityOfADkAirCashBecomesTheEndTimeOut) {
    PrinterSimConfig config;
    config.firmware = "DK-AirCash Ver2.0";
    config.dipSwitch1 = 0x40; // 01: the I/O time-out + 10000 ms
    auto& drawer = addPrinter(info("drawer", "SAC10"), config);
    auto port = SMPort::getPort(std::string("BT:drawer"), "", 10000);
    ASSERT_TRUE(port);
    OnyxPrinterStatus_2 status;
    port->beginCheckedBlock(&status);
    // The port was opened with 10000 ms and the switch adds 10000, which makes 20000. The value
    // has to be in place once the block has begun, before anything waits for its end.
    EXPECT_EQ(port->endCheckedBlockTimeoutMillis(), 20000u);
    std::string sent = receivedHex(drawer.printer());
    EXPECT_NE(sent.find("1B 23 2A 0A 00"), std::string::npos) << "firmware asked";
    EXPECT_NE(sent.find("1B 23 2C 31 0A 00"), std::string::npos) << "button security asked";
}

TEST_F(AccessoryPort, ASecondOpenOfAnOpenBluetoothNameIsRefusedUntilTheFirstCloses) {
    auto& printer = addPrinter(info("printer1"));
    auto first = SMPort::getPort(std::string("BT:printer1"), "", 10000);
    ASSERT_TRUE(first);
    // The second open fails by returning an empty pointer. The session count stays at 1, so the
    // running connection is not disturbed.
    EXPECT_FALSE(SMPort::getPort(std::string("BT:printer1"), "", 10000));
    EXPECT_EQ(printer.accessory()->sessionsOpened(), 1) << "refused before any session";
    SMPort::releasePort(first);
    EXPECT_FALSE(OpenBluetoothNames::contains("BT:printer1"));
    auto again = SMPort::getPort(std::string("BT:printer1"), "", 10000);
    EXPECT_TRUE(again);
}

// A failed open must give its name back, or later attempts would be refused as already open even
// after the printer appears.
TEST_F(AccessoryPort, ABluetoothNameThatFindsNoPrinterIsFreedAgain) {
    EXPECT_FALSE(SMPort::getPort(std::string("BT:nobody"), "", 10000));
    EXPECT_FALSE(OpenBluetoothNames::contains("BT:nobody"));
}

TEST_F(AccessoryPort, PortableEscPosBluetoothDecodesItsStatusByte) {
    PrinterSimConfig config;
    config.emulation = Emulation::Portable;
    auto& printer = addPrinter(info("mini1"), config);
    printersim::PrinterConditions conditions;
    conditions.coverOpen = true;
    printer.printer().setConditions(conditions);
    auto port = SMPort::getPort(std::string("BT:mini1"), "mini", 10000);
    ASSERT_TRUE(port);
    OnyxPrinterStatus_2 status;
    port->getParsedStatus(&status);
    EXPECT_EQ(status.coverOpen, 1u);
    EXPECT_EQ(status.offline, 1u);
    EXPECT_EQ(status.receiptPaperEmpty, 0u);
    // The undecoded byte is kept in raw next to the decoded fields.
    EXPECT_EQ(status.raw[0], 0x32);
    // Opening the port sends nothing in this mode: the two bytes of the status request are all the
    // printer has seen.
    EXPECT_EQ(receivedHex(printer.printer()), "1B 76");
    EXPECT_FALSE(port->disconnect());
    EXPECT_FALSE(port->dipSwitchInformation());
}

TEST(PortableBluetoothStatus, DecodesTheStatusByte) {
    OnyxPrinterStatus_2 status;
    // Compared with the 0x32 of the test above only bit 0 differs, and receiptPaperEmpty goes from
    // 0 to 1 with it.
    decodePortableBluetoothStatus(0x33, status);
    EXPECT_EQ(status.offline, 1u);
    EXPECT_EQ(status.coverOpen, 1u);
    EXPECT_EQ(status.receiptPaperEmpty, 1u);
    EXPECT_EQ(status.raw[0], 0x33);
    // The same record is used again on purpose: decoding 0x30 has to clear the offline flag that
    // 0x33 set, not merely leave it alone.
    decodePortableBluetoothStatus(0x30, status);
    EXPECT_EQ(status.offline, 0u);
}

TEST_F(AccessoryPort, PortableEscPosCheckedBlockIsAcknowledgedWith26hOr27h) {
    for (uint8_t ack : {uint8_t(0x26), uint8_t(0x27)}) {
        PrinterSimConfig config;
        config.emulation = Emulation::Portable;
        config.firmware = "SM-T300 Ver1.0";
        config.acknowledgement = ack;
        // Gives "mini38" and "mini39". The first printer stays attached during the second round,
        // so the names must differ for the port to reach the right one.
        std::string name = "mini" + std::to_string(ack);
        auto& printer = addPrinter(info(name), config);
        auto port = SMPort::getPort("BT:" + name, "portable;escpos", 10000);
        ASSERT_TRUE(port);
        OnyxPrinterStatus_2 status;
        EXPECT_TRUE(port->beginCheckedBlock(&status, nullptr));
        platform::Bytes job = platform::bytesOf("hello\n");
        EXPECT_EQ(port->writePort(job, 0, uint32_t(job.size())), job.size());
        EXPECT_TRUE(port->endCheckedBlock(&status, nullptr));
        EXPECT_EQ(port->firmwareInformation(), "SM-T300 Ver1.0");
        // The job, 68 65 6C 6C 6F 0A, stands between the command with 05 and the one with 06. An
        // empty pair of the same commands goes out before it, and a status request comes first and
        // last.
        EXPECT_EQ(receivedHex(printer.printer()),
                  "1B 76 1B 1C 15 05 00 00 1B 1C 15 06 00 00 1B 1D 1B 1C 15 05 00 00 "
                  "68 65 6C 6C 6F 0A 1B 1C 15 06 00 00 1B 76");
    }
}

// The printer goes away while the port waits for its status: the failure names the
// disconnection, and once the printer is back a new port opens and works.
TEST_F(AccessoryPort, ADisconnectionDuringAStatusReadFailsAndTheNextOpenWorks) {
    auto& printer = addPrinter(info("printer1"));
    auto port = SMPort::getPort(std::string("BT:printer1"), "", 10000);
    ASSERT_TRUE(port);
    printersim::PrinterConditions conditions;
    // The simulated printer drops the connection when the next data arrives, which is the status
    // request itself, so the port is already waiting for the reply.
    conditions.dropOnNextData = true;
    printer.printer().setConditions(conditions);
    OnyxPrinterStatus_2 status;
    platform::Error error;
    EXPECT_FALSE(port->getParsedStatus(&status, &error));
    EXPECT_EQ(error.description, "GetParsedStatus : PortException");
    EXPECT_EQ(error.userInfo["localizedFailureReason"],
              "GetParsedStatus detected bluetooth disconnection");
    EXPECT_FALSE(port->connected());
    platform::Bytes job = platform::bytesOf("job");
    // With an error argument the failed write returns 0 and fills in the reason instead of
    // throwing.
    EXPECT_EQ(port->writePort(job, 0, 3, &error), 0u);
    EXPECT_EQ(error.userInfo["localizedFailureReason"], "Native WritePort failed");
    // The dead port still holds its Bluetooth name, so it is released before the same name is
    // opened again.
    SMPort::releasePort(port);

    printer.reconnect();
    auto next = SMPort::getPort(std::string("BT:printer1"), "", 10000);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->getParsedStatus(&status, &error));
    EXPECT_TRUE(next->connected());
}

TEST_F(AccessoryPort, OpenAndCloseLeaveNothingBehind) {
    auto& printer = addPrinter(info("printer1"));
    auto accessory = printer.accessory();
    // The simulator notices a close a little later than the port makes it, so the test waits until
    // as many connections have closed as were opened.
    auto allClosed = [&] {
        return printer.printer().waitUntil(
            [](const printersim::PrinterCounters& c) {
                return c.dataConnectionsClosed == c.dataConnections;
            },
            std::chrono::seconds(10));
    };
    // A failed ASSERT inside a lambda leaves only the lambda; the test itself goes on, and the
    // final counts then show the difference.
    auto cycle = [&] {
        AccessoryLink link;
        ASSERT_TRUE(link.open(accessory));
        link.close();
    };
    // One cycle runs before the descriptors are counted, so that anything set up once on first use
    // is not taken for a leak.
    cycle();
    ASSERT_TRUE(allClosed());
    size_t before = openDescriptors();
    for (int i = 0; i < 1000; ++i) {
        cycle();
    }
    // These ports are not released by hand. Each goes at the end of its round, and the next open
    // of the same name succeeds only if that has freed the name.
    for (int i = 0; i < 5; ++i) {
        auto port = SMPort::getPort(std::string("BT:printer1"), "", 10000);
        ASSERT_TRUE(port);
    }
    ASSERT_TRUE(allClosed());
    EXPECT_EQ(openDescriptors(), before);
    // One warm-up, 1000 bare links and 5 ports make 1006 connections.
    EXPECT_EQ(printer.printer().counters().dataConnections, 1006);
}

TEST_F(AccessoryPort, FirmwareAndDipSwitchesOfAUsbPrinter) {
    PrinterSimConfig config;
    config.firmware = "TSP650U Ver3.1";
    addPrinter(info("usb1", "TSP650U"), config);
    auto port = SMPort::getPort(std::string("USB:usb1"), "", 10000);
    ASSERT_TRUE(port);
    auto firmware = port->getFirmwareInformation();
    // The firmware text is split at "Ver", so the space before it stays with the model name.
    EXPECT_EQ(firmware["ModelName"], "TSP650U ");
    EXPECT_EQ(firmware["FirmwareVersion"], "3.1");
    // The drop on request is refused for USB, unlike for the Bluetooth port in the next test.
    EXPECT_FALSE(port->disconnect());
}

TEST_F(AccessoryPort, TheAtLinkDropEndsTheBluetoothConnection) {
    auto& printer = addPrinter(info("printer1"));
    auto port = SMPort::getPort(std::string("BT:printer1"), "", 10000);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->disconnect());
    EXPECT_FALSE(port->connected());
    auto commands = printer.module().atCommands();
    // The whole list is compared, so the query must come first and no further command may follow
    // the drop.
    EXPECT_EQ(commands, (std::vector<std::string>{"AT*AILBA?", "AT*AMWS=10,0,0,0,1,0"}));
}
