/*
 * Tests the printer search over accessories, both for one interface and for all at once. Every
 * test starts with one USB printer, one Bluetooth printer and one accessory of another maker, and
 * the exact comparisons show that the last is left out.
 */
#include "printer-port/SMPort.h"
#include "printer-port/tests/AccessoryFixture.h"

#include <algorithm>

using namespace printerport;

namespace {

class AccessorySearch : public AccessoryFixture {
protected:
    // The base SetUp goes first because it installs the backend to which the printers are then
    // attached.
    void SetUp() override {
        AccessoryFixture::SetUp();
        addPrinter(info("usb1", "TSP650U", "onyx", "9999"));
        addPrinter(info("printer1", "SM-L200", "ONYX", "001162AABBCC"));
        addPrinter(info("someone", "SM-L200", "other maker"));
    }
};

// The address is the serial number 001162AABBCC with colons put in.
const PortInfo bluetoothPrinter{"BT:printer1", "00:11:62:AA:BB:CC", "SM-L200"};
const PortInfo usbPrinter{"USB:usb1", "", "TSP650U"};

} // namespace

TEST_F(AccessorySearch, OneInterfaceFindsItsOwnPrinters) {
    struct Case {
        const char* target;
        std::vector<PortInfo> found;
    };
    // The prefix is taken in any letter case, and "usb" works without its colon.
    const Case cases[] = {
        {"BT:", {bluetoothPrinter}},
        {"Bt:", {bluetoothPrinter}},
        {"USB:", {usbPrinter}},
        {"usb", {usbPrinter}},
    };
    for (const Case& c : cases) {
        auto found = SMPort::searchPrinter(std::string(c.target));
        ASSERT_TRUE(found) << c.target;
        EXPECT_EQ(*found, c.found) << c.target;
    }
    // An unknown interface gives no list at all, and a null list is refused.
    EXPECT_FALSE(SMPort::searchPrinter(std::string("serial:")));
    EXPECT_FALSE(SMPort::searchExternalAccessoryPrinter(nullptr, InterfaceBluetooth));
}

TEST_F(AccessorySearch, AnInstalledMacSourceNamesTheAddressOfEveryAccessory) {
    SMPort::setMACAddressSourceBlock([](const platform::accessory::Accessory& a) {
        return a.name() == "usb1" ? std::string("AA:BB:CC:DD:EE:01")
                                  : std::string("AA:BB:CC:DD:EE:02");
    });
    // The second search adds to the list instead of replacing it, so the USB printer stays in
    // front.
    std::vector<PortInfo> list;
    ASSERT_TRUE(SMPort::searchExternalAccessoryPrinter(&list, InterfaceUSB));
    ASSERT_TRUE(SMPort::searchExternalAccessoryPrinter(&list, InterfaceBluetooth));
    EXPECT_EQ(list, (std::vector<PortInfo>{{"USB:usb1", "AA:BB:CC:DD:EE:01", "TSP650U"},
                                           {"BT:printer1", "AA:BB:CC:DD:EE:02", "SM-L200"}}));
}

TEST_F(AccessorySearch, EveryInterfaceListsTheAccessoryPrintersAfterTheNetworkOnes) {
    auto all = SMPort::searchPrinter();
    auto bt = std::find(all.begin(), all.end(), bluetoothPrinter);
    auto usb = std::find(all.begin(), all.end(), usbPrinter);
    ASSERT_NE(bt, all.end());
    ASSERT_NE(usb, all.end());
    // Network printers on the machine's network may come first, so positions are checked from the
    // end: Bluetooth next to last, USB last.
    EXPECT_EQ(usb, bt + 1);
    EXPECT_EQ(usb + 1, all.end());
}
