/*
 * Checks the USB and Bluetooth backends against substitutes for the system they normally talk to.
 * For USB, a temporary folder holds links to pseudo-terminals and the matching id files, so the
 * backend scans, describes and opens them by its usual path. For Bluetooth, a mock BlueZ service
 * on D-Bus is filled with devices before the backend lists them. The remaining tests cover id
 * parsing and address checking, which need no device at all.
 */
#include "platform/accessory/AccessoryManager.h"
#include "platform/accessory/RfcommAccessoryBackend.h"
#include "platform/accessory/RfcommLink.h"
#include "platform/accessory/Session.h"
#include "platform/accessory/UsbPrinterBackend.h"
#include "platform/bluetooth/tests/BluezMock.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform;
using namespace platform::accessory;
namespace fs = std::filesystem;

namespace {

const SerialPrinterIdentity kIdentity{"onyx", "app.till.printer"};

// A USB printer class device stand-in: a pseudo-terminal in raw mode under a private
// /dev/usb, and its IEEE 1284 id under a private sysfs folder.
class UsbStandIn {
public:
    UsbStandIn() {
        // The process id and the object's address keep parallel test runs, and several objects
        // within one run, in separate folders.
        root_ = fs::temp_directory_path() / ("till-usb-" + std::to_string(getpid()) + "-" +
                                             std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(root_ / "dev");
        fs::create_directories(root_ / "sys");
    }
    ~UsbStandIn() {
        // The masters stay open until here, since closing one hangs up the printer's side of its
        // terminal.
        for (int fd : masters_) {
            ::close(fd);
        }
        fs::remove_all(root_);
    }
    UsbPrinterBackend::Paths paths() const {
        return {(root_ / "dev").string(), (root_ / "sys").string()};
    }
    // The printer's end of the device.
    int plug(const std::string& node, const std::string& deviceId) {
        int master = -1;
        int slave = -1;
        char name[128];
        termios raw{};
        // Without raw mode the terminal would echo, translate line ends and hold input back until
        // a newline, so binary printer data would not arrive unchanged.
        cfmakeraw(&raw);
        if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
            return -1;
        }
        ::close(slave);
        masters_.push_back(master);
        // The backend sees a node named lp0, and opening it follows the link to the terminal's
        // slave side, whose path openpty stored in name.
        fs::create_symlink(name, root_ / "dev" / node);
        fs::create_directories(root_ / "sys" / node / "device");
        std::ofstream(root_ / "sys" / node / "device" / "ieee1284_id") << deviceId;
        return master;
    }
    // Only the link goes away. The id file and the master stay, so the next scan must notice the
    // loss from the device folder alone.
    void unplug(const std::string& node) { fs::remove(root_ / "dev" / node); }

private:
    fs::path root_;
    std::vector<int> masters_;
};

} // namespace

TEST(UsbPrinterBackend, ListsClassDevicesByTheirDeviceIdAndOpensThem) {
    UsbStandIn usb;
    int printer = usb.plug("lp0", "MFG:ONYX;CMD:ONYX;MDL:TSP650U;CLS:PRINTER;SN:1234;");
    ASSERT_GE(printer, 0);
    ASSERT_GE(usb.plug("lp1", "MFG:Other;MDL:LaserJet 1000;"), 0);
    UsbPrinterBackend backend(kIdentity, usb.paths());
    auto listed = backend.connectedAccessories();
    ASSERT_EQ(listed.size(), 2u);
    // The id says "ONYX"; the backend replaces it with the identity's own spelling because the two
    // differ only in case.
    EXPECT_EQ(listed[0]->manufacturer(), "onyx");
    EXPECT_EQ(listed[0]->name(), "TSP650U");
    EXPECT_EQ(listed[0]->modelNumber(), "TSP650U");
    EXPECT_EQ(listed[0]->serialNumber(), "1234");
    EXPECT_EQ(listed[0]->protocolStrings(), std::vector<std::string>{"app.till.printer"});
    EXPECT_EQ(listed[1]->manufacturer(), "Other");
    // This model has no U at its end or before a blank, so one is added.
    EXPECT_EQ(listed[1]->modelNumber(), "LaserJet 1000U") << "a USB class device is a USB model";

    auto session = listed[0]->openSession("app.till.printer");
    ASSERT_TRUE(session);
    const uint8_t job[] = {0x1B, 0x40, 0x0A};
    ASSERT_TRUE(session->outputStream().waitForSpace(seconds(5)));
    // The job ends in 0x0A, a byte that a terminal outside raw mode could expand to two, and the
    // read below expects exactly three.
    EXPECT_EQ(session->outputStream().write(job, 3), 3);
    uint8_t got[8] = {};
    ASSERT_EQ(::read(printer, got, sizeof got), 3);
    EXPECT_EQ(got[1], 0x40);
    // The printer's reply takes the opposite direction, from the master to the session's input,
    // over the same descriptor.
    ASSERT_EQ(::write(printer, "\x0f", 1), 1);
    ASSERT_TRUE(session->inputStream().waitForBytes(seconds(5)));
    uint8_t reply[4];
    EXPECT_EQ(session->inputStream().read(reply, sizeof reply), 1);
    EXPECT_EQ(reply[0], 0x0F);
}

TEST(UsbPrinterBackend, AnUnpluggedPrinterIsReportedGone) {
    UsbStandIn usb;
    ASSERT_GE(usb.plug("lp0", "MFG:ONYX;MDL:TSP650U;"), 0);
    UsbPrinterBackend backend(kIdentity, usb.paths());
    std::vector<bool> events;
    // The callback is set before the first scan, so finding lp0 is itself reported as a
    // connection.
    backend.start(
        [&](const std::shared_ptr<Accessory>&, bool connected) { events.push_back(connected); });
    auto listed = backend.connectedAccessories();
    ASSERT_EQ(listed.size(), 1u);
    usb.unplug("lp0");
    // Scanning again is what detects the removal: lp0 is no longer in the folder, so its accessory
    // is marked disconnected and the false event follows.
    EXPECT_TRUE(backend.connectedAccessories().empty());
    EXPECT_FALSE(listed[0]->isConnected());
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

TEST(UsbPrinterBackend, DeviceIdFields) {
    // "broken" has no colon and is dropped, while the last field is kept although no semicolon
    // follows it.
    auto fields = parseDeviceId("MFG:ONYX;MDL:TSP650U;broken;CMD:A:B");
    EXPECT_EQ(fields["MFG"], "ONYX");
    EXPECT_EQ(fields["MDL"], "TSP650U");
    EXPECT_EQ(fields["CMD"], "A:B");
    EXPECT_EQ(fields.count("broken"), 0u);
}

// BlueZ's paired devices, as the mock on a private bus reports them: only paired devices
// with the serial port profile are printers.
TEST(RfcommAccessoryBackend, ListsPairedSerialPortDevicesOverDBus) {
    BluezMock bluez;
    ASSERT_EQ(bluez.failure(), "");
    bluez.call("AddAdapter", std::string("hci0"), std::string("till"));
    bluez.call("AddDevice", std::string("hci0"), std::string("00:11:62:AA:BB:CC"),
               std::string("Printer1"));
    bluez.call("AddDevice", std::string("hci0"), std::string("00:11:62:AA:BB:DD"),
               std::string("Unpaired"));
    bluez.call("AddDevice", std::string("hci0"), std::string("AA:BB:CC:DD:EE:FF"),
               std::string("Phone"));
    // The phone is paired but gets no serial port UUID here, so pairing alone must not be enough
    // to list it.
    bluez.call("PairDevice", std::string("hci0"), std::string("AA:BB:CC:DD:EE:FF"), uint32_t(0));
    auto connection = sdbus::createSystemBusConnection();
    // BlueZ names a device's object after its address, with underscores in place of the colons.
    auto printer =
        sdbus::createProxy(*connection, "org.bluez", "/org/bluez/hci0/dev_00_11_62_AA_BB_CC");
    // Both properties are set together, making this the one device that is paired and offers the
    // serial port profile.
    std::map<std::string, sdbus::Variant> changed{
        {"Paired", sdbus::Variant(true)},
        {"UUIDs", sdbus::Variant(std::vector<std::string>{serialPortProfileUuid})}};
    printer->callMethod("UpdateProperties")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments(std::string("org.bluez.Device1"), changed);

    RfcommAccessoryBackend backend(kIdentity);
    auto listed = backend.connectedAccessories();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->name(), "Printer1");
    EXPECT_EQ(listed[0]->manufacturer(), "onyx");
    // The serial number is the Bluetooth address without its colons, so 00:11:62:AA:BB:CC becomes
    // 001162AABBCC.
    EXPECT_EQ(listed[0]->serialNumber(), "001162AABBCC");
    EXPECT_EQ(listed[0]->protocolStrings(), std::vector<std::string>{"app.till.printer"});
    // There is no Bluetooth adapter here: the RFCOMM link fails cleanly and frees the protocol.
    EXPECT_FALSE(listed[0]->openSession("app.till.printer"));
    EXPECT_FALSE(listed[0]->openSession("app.till.printer"));
}

TEST(RfcommLink, RefusesTextThatIsNoBluetoothAddress) {
    EXPECT_EQ(connectRfcomm("not an address"), -1);
    // Right in form but one byte short: five pairs where an address has six. Both texts are turned
    // down by the parser before a socket is created.
    EXPECT_EQ(connectRfcomm("00:11:62:AA:BB"), -1);
}
