/*
 * Checks the rules applied before a port is opened: how the name's prefix and the settings choose
 * interface, device type and emulation, and which requests give no port. It also covers the
 * process-wide lock, the list of open Bluetooth names that is used under that lock, the errors
 * made from exceptions, and the cleaning of settings for the native layer.
 */
#include "platform/accessory/AccessoryManager.h"
#include "platform/accessory/SimulatedAccessoryBackend.h"
#include "platform/foundation/Log.h"
#include "printer-port/Lock.h"
#include "printer-port/NativePort.h"
#include "printer-port/OpenBluetoothNames.h"
#include "printer-port/SMPort.h"
#include "printer-port/tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace printerport;

namespace {} // namespace

TEST(PortParameters, FollowTheNameAndSettingsTable) {
    struct Case {
        std::optional<std::string> name;
        const char* settings;
        int32_t interfaceType, deviceType, emulation;
    };
    // Settings are split at semicolons, bars and commas, trimmed, and compared without regard to
    // case. "mini" counts even inside a longer word such as "xMiNi" and sets both device type and
    // emulation to 2. "portable" and "escpos" must be whole words, so "portables;escpos2" leaves
    // both at 1. A missing name still has its settings read.
    const Case cases[] = {
        {"BT:Printer", "", InterfaceBluetooth, 1, 1},
        {"bt:printer", "", InterfaceBluetooth, 1, 1},
        {"USB:x", "", InterfaceUSB, 1, 1},
        {"Tcp:1.2.3.4", "", InterfaceTCP, 1, 1},
        {"BLE:x", "portable", InterfaceBluetoothLE, 2, 1},
        {"BT:x", "mini", InterfaceBluetooth, 2, 2},
        {"BT:x", "xMiNi;portable", InterfaceBluetooth, 2, 2},
        {"BT:x", " portable | escpos ", InterfaceBluetooth, 2, 2},
        {"BT:x", "portable", InterfaceBluetooth, 2, 1},
        {"TCP:1.2.3.4", "ESCPOS,9105", InterfaceTCP, 1, 2},
        {"TCP:1.2.3.4", "portables;escpos2", InterfaceTCP, 1, 1},
        {std::nullopt, "mini", InterfaceNone, 2, 2},
    };
    for (const Case& c : cases) {
        auto p = SMPort::parseParametersWithPortName(c.name, c.settings);
        ASSERT_TRUE(p) << c.name.value_or("none") << " " << c.settings;
        EXPECT_EQ(p->interfaceType, c.interfaceType)
            << c.name.value_or("none") << " " << c.settings;
        EXPECT_EQ(p->deviceType, c.deviceType) << c.name.value_or("none") << " " << c.settings;
        EXPECT_EQ(p->emulation, c.emulation) << c.name.value_or("none") << " " << c.settings;
    }
}

TEST(PortParameters, AnUnknownPrefixIsRefusedWithALogLine) {
    CapturedLog log;
    EXPECT_FALSE(SMPort::parseParametersWithPortName(std::string("COM1:x"), ""));
    EXPECT_EQ(SMPort::getPort(std::string("LPT:1"), "", 10000), nullptr);
    // Both refused names have been logged by now, and the first line belongs to the parser call.
    ASSERT_EQ(logged().size(), 2u);
    EXPECT_EQ(logged()[0], "Unsupported Interface");
}

TEST(PortFacade, OpensNothingWithoutAName) {
    EXPECT_EQ(SMPort::getPort(std::nullopt, "", 10000), nullptr);
    EXPECT_EQ(SMPort::PortavoVersion(), "2.3.3");
}

TEST(PortFacade, RaisesShortTimeoutsTo10000) {
    // 10000 is a lower bound: 0 and 5000 are raised to it, while 10001 passes unchanged.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 10000}, {5000, 10000}, {10000, 10000}, {10001, 10001}, {60000, 60000}};
    for (auto [given, kept] : cases) {
        EXPECT_EQ(raisedTimeout(given), kept) << given;
    }
}

TEST(PortFacade, BluetoothUsbAndLowEnergyOpenNothingWithoutAPrinter) {
    // The simulated backend has no accessory added to it, so these opens find no printer. It is
    // set on the shared manager and therefore outlives this test.
    platform::accessory::AccessoryManager::shared().setBackends(
        {std::make_shared<platform::accessory::SimulatedAccessoryBackend>()});
    for (const char* settings : {"", "mini", "portable", "portable;escpos"}) {
        EXPECT_EQ(SMPort::getPort(std::string("BT:Printer"), settings, 10000), nullptr) << settings;
        // A failed open must not leave its name in the list, because add refuses a name that is
        // already there.
        EXPECT_FALSE(OpenBluetoothNames::contains("BT:Printer")) << settings;
        EXPECT_EQ(SMPort::getPort(std::string("USB:Printer"), settings, 10000), nullptr)
            << settings;
        EXPECT_EQ(SMPort::getPort(std::string("BLE:Printer"), settings, 10000), nullptr)
            << settings;
    }
    EXPECT_EQ(SMPort::getPort(std::string("Tcp:127.0.0.1"), "", 10000), nullptr);
}

TEST(OpenBluetoothNames, ANameIsOpenOnlyOnce) {
    // The list is shared by the whole process, so the test holds the common monitor while it
    // changes it.
    std::lock_guard lock(Lock::sharedManager().monitor());
    EXPECT_TRUE(OpenBluetoothNames::add("BT:one"));
    EXPECT_FALSE(OpenBluetoothNames::add("BT:one"));
    EXPECT_TRUE(OpenBluetoothNames::contains("BT:one"));
    OpenBluetoothNames::remove("BT:one");
    EXPECT_FALSE(OpenBluetoothNames::contains("BT:one"));
    EXPECT_TRUE(OpenBluetoothNames::add("BT:one"));
    // Leaves the shared list without this name for whatever runs next.
    OpenBluetoothNames::remove("BT:one");
}

TEST(Lock, IsOneRecursiveMonitorForTheProcess) {
    Lock& lock = Lock::sharedManager();
    EXPECT_EQ(&lock, &Lock::sharedManager());
    std::lock_guard outer(lock.monitor());
    // The second guard on the same thread succeeds only because the monitor is recursive.
    std::lock_guard inner(lock.monitor());
    bool other = true;
    // The attempt needs another thread, since this one already owns the monitor and would succeed.
    // The flag starts as true, so false proves that the attempt was refused.
    std::thread([&] { other = lock.monitor().try_lock(); }).join();
    EXPECT_FALSE(other);
    lock.lock();
    lock.unlock();
}

TEST(PortErrors, CarryCodeMinusOneTheFormsDescriptionAndTheReason) {
    platform::Error error = SMPort::composeErrorWithPortException(
        PortException("Native WritePort failed"), "WritePort : PortException", -1);
    EXPECT_EQ(error.domain, portErrorDomain);
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(error.description, "WritePort : PortException");
    // The description is stored twice, as a field and in userInfo, while the exception's own text
    // appears only as the failure reason.
    EXPECT_EQ(error.userInfo["localizedDescription"], "WritePort : PortException");
    EXPECT_EQ(error.userInfo["localizedFailureReason"], "Native WritePort failed");
    EXPECT_STREQ(PortException::name(), "PortException");
}

TEST(NativePort, CleansThePortableTokensFromTheSettings) {
    // The tokens "mini" and "portable" are dropped and set the flag, and the others are trimmed
    // and joined with semicolons. " mini | n , 9105" thus becomes "n;9105", and "escpos|a" changes
    // its separator although nothing is dropped.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"mini", "", true},
        {"Portable;escpos", "escpos", true},
        {" mini | n , 9105", "n;9105", true},
        {"escpos|a", "escpos;a", false},
        {"", "", false},
    };
    for (auto [settings, cleaned, portable] : cases) {
        CleanedSettings c = cleanPortSettings(settings);
        EXPECT_EQ(c.settings, cleaned) << settings;
        EXPECT_EQ(c.portable, portable) << settings;
    }
    EXPECT_EQ(OpenPort("BT:x", "mini", 10000, 2), nullptr);
    EXPECT_EQ(OpenPort("Tcp:127.0.0.1", "mini", 10000, 2), nullptr);
}
