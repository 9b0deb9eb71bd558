/*
 * Checks two Bluetooth settings managers, one that talks AT commands and one that reads and writes
 * numbered settings, and the factory that picks between them. A session runs open, load, setters,
 * apply, close: load fills the manager's fields from the printer, setters change them in memory,
 * and apply sends them. The simulated printers record the commands they get, so tests can compare
 * the exact sequence on the wire.
 */
#include "platform/foundation/Log.h"
#include "printer-port/CONNECTBLUEBluetoothManager.h"
#include "printer-port/ONYXBluetoothManager.h"
#include "printer-port/SMBluetoothManager.h"
#include "printer-port/tests/AccessoryFixture.h"
#include "printer-port/tests/CapturedLog.h"

#include <unistd.h>

#include <thread>

using namespace printerport;
using platform::bytesFromHex;
using platform::hexString;

namespace {

class BluetoothSettings : public AccessoryFixture {};

// Starting at `from` leaves out commands already seen, so a test can note the count after loading
// and list just what apply sent.
std::vector<std::string> hexList(const std::vector<platform::Bytes>& commands, size_t from = 0) {
    std::vector<std::string> list;
    for (size_t i = from; i < commands.size(); ++i) {
        list.push_back(hexString(commands[i]));
    }
    return list;
}

} // namespace

TEST(BluetoothManagerFactory, PicksTheManagerByEmulation) {
    // Emulation 1 leads to device type 2 and the settings manager, while 2, 4 and 6 lead to type 1
    // and the AT manager. The prefix counts too: a BLE: name gives type 2 with emulation 0, and a
    // TCP: name gives no manager.
    auto portable = SMBluetoothManagerFactory::getManager("BT:x", 1);
    ASSERT_TRUE(portable);
    EXPECT_EQ(portable->deviceType(), 2);
    EXPECT_TRUE(dynamic_cast<ONYXBluetoothManager*>(portable->manager()));
    for (int64_t emulation : {2, 4, 6}) {
        auto standard = SMBluetoothManagerFactory::getManager("Bt:x", emulation);
        ASSERT_TRUE(standard);
        EXPECT_EQ(standard->deviceType(), 1);
        EXPECT_TRUE(dynamic_cast<CONNECTBLUEBluetoothManager*>(standard->manager()));
    }
    EXPECT_EQ(SMBluetoothManagerFactory::getManager("BLE:x", 0)->deviceType(), 2);
    CapturedLog log;
    EXPECT_FALSE(SMBluetoothManagerFactory::getManager("TCP:1.2.3.4", 1));
    EXPECT_TRUE(log.has("TCP:1.2.3.4 is not bluetooth port name."));
}

TEST(BluetoothManagerFactory, AnUnknownDeviceTypeHasNoManagerAndAnswersNothing) {
    // The wrapper is created even for a type it does not know; with no manager behind it, these
    // calls answer false, an empty value or 0.
    auto none = SMBluetoothManager::create("BT:x", 5);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->manager());
    EXPECT_FALSE(none->open());
    EXPECT_FALSE(none->deviceName());
    EXPECT_EQ(none->security(), 0);
}

TEST(AtBluetoothManager, SetterRulesKeepPairingOnWhileSecured) {
    CONNECTBLUEBluetoothManager manager("BT:x");
    // With security 2 a request to switch pairing off has no effect. Security has to go to 0
    // first, so the order of the two setters matters to callers.
    manager.setSecurity(2);
    manager.setPairingPermission(false);
    EXPECT_TRUE(manager.pairingPermission());
    manager.setSecurity(0);
    manager.setPairingPermission(false);
    EXPECT_FALSE(manager.pairingPermission());
}

TEST(AtBluetoothManager, NamesAndPinsThatCouldCarryACommandAreRefused) {
    for (const char* name : {"Till 1", "a-b_c.d@e", "0123456789abcdef"}) {
        EXPECT_TRUE(CONNECTBLUEBluetoothManager::validateDeviceName(name)) << name;
    }
    // The longest name accepted above has 16 characters. Names end up between quotes in AT
    // commands, as in AT*AGLN="Till 1",1, so a quote would end the argument early and a carriage
    // return could start a second command.
    for (const char* name : {"", "0123456789abcdefg", "a\"b", "a\rAT*ADDM", "a\nb", "a'b", "a<b",
                             "a`b", "caf\xc3\xa9"}) {
        EXPECT_FALSE(CONNECTBLUEBluetoothManager::validateDeviceName(name)) << name;
    }
    // The length is given because a plain literal would end at the zero byte and pass as the valid
    // name a.
    EXPECT_FALSE(CONNECTBLUEBluetoothManager::validateDeviceName(std::string("a\0b", 3)));
    // Having no PIN is valid; one that is given is refused at 3 or 17 characters, or with a space,
    // quote or carriage return in it.
    EXPECT_TRUE(CONNECTBLUEBluetoothManager::validatePinCode(std::nullopt));
    EXPECT_TRUE(CONNECTBLUEBluetoothManager::validatePinCode("1234"));
    for (const char* pin : {"123", "12345678901234567", "12 4", "12\"4", "12\r4"}) {
        EXPECT_FALSE(CONNECTBLUEBluetoothManager::validatePinCode(std::string(pin))) << pin;
    }
}

TEST_F(BluetoothSettings, AtManagerLoadsAndAppliesWithTheModulesCommands) {
    auto& printer = addPrinter(info("printer1"));
    CONNECTBLUEBluetoothManager manager("BT:printer1");
    ASSERT_TRUE(manager.open());
    ASSERT_TRUE(manager.loadSettingWithUpdateSetting(true));
    EXPECT_EQ(manager.deviceName(), "Onyx");
    EXPECT_EQ(manager.iOSPortName(), "Onyx");
    EXPECT_TRUE(manager.autoConnect());
    EXPECT_EQ(manager.security(), 1);
    EXPECT_TRUE(manager.pairingPermission());

    manager.setDeviceName("Till 1");
    manager.setIOSPortName("Till");
    manager.setAutoConnect(false);
    manager.setSecurity(0);
    manager.setPairingPermission(false);
    manager.setPinCode("1234");
    ASSERT_TRUE(manager.apply());
    std::string description = manager.description();
    EXPECT_EQ(description.find("1234"), std::string::npos) << description;
    manager.close();
    EXPECT_FALSE(manager.opened());
    // Numbers on the wire do not follow the setters: pairing permission false goes out as
    // AT*AGPM=1,1. The port name is queried again with AT*ADIPS? just before it is written, and
    // AT*ADDM comes last.
    EXPECT_EQ(printer.module().atCommands(),
              (std::vector<std::string>{
                  "AT*AILBA?", "AT*AGLN?", "AT*ADIPS?", "AT*ADDCP?", "AT*ADNRP?", "AT*AGSM?",
                  "AT*AGPM?", "AT*AGLN=\"Till 1\",1", "AT*ADIPS?", "AT*ADIPS=\"Till\",1,1",
                  "AT*ADDCP=255,1", "AT*ADNRP=0,1", "AT*ADWDRP=0,000000000000,0,0,\"\",1",
                  "AT*AGSM=1,1", "AT*AGPM=1,1", "AT*AGFP=\"1234\",1", "AT*ADDM"}));
    EXPECT_FALSE(printer.module().inCommandMode());
}

TEST_F(BluetoothSettings, AtManagerRefusesBadValuesBeforeWritingAnything) {
    auto& printer = addPrinter(info("printer1"));
    CONNECTBLUEBluetoothManager manager("BT:printer1");
    ASSERT_TRUE(manager.open());
    // Counted after open, so that commands sent while opening do not matter; a refused apply must
    // leave this count unchanged.
    size_t sent = printer.module().atCommands().size();
    struct Case {
        const char* what;
        std::function<void(CONNECTBLUEBluetoothManager&)> change;
    };
    const Case cases[] = {
        {"long name",
         [](auto& m) {
             m.setDeviceName("0123456789abcdefg");
         }},
        {"quote in name",
         [](auto& m) {
             m.setDeviceName("a\"b");
         }},
        {"command in port name",
         [](auto& m) {
             m.setIOSPortName("x\rAT*ADDM");
         }},
        {"short PIN",
         [](auto& m) {
             m.setPinCode("123");
         }},
        {"PIN with a quote",
         [](auto& m) {
             m.setPinCode("12\"45");
         }},
        {"unknown security",
         [](auto& m) {
             m.setSecurity(3);
         }},
        {"negative security",
         [](auto& m) {
             m.setSecurity(-1);
         }},
        {"auto connection with a PIN",
         [](auto& m) {
             m.setSecurity(2);
             m.setAutoConnect(true);
         }},
    };
    for (const Case& c : cases) {
        // Never opened; it supplies the default names for putting the shared manager back after
        // the case. Without that reset a bad value would linger and make the next apply fail for
        // the wrong reason.
        CONNECTBLUEBluetoothManager fresh("BT:printer1");
        c.change(manager);
        EXPECT_FALSE(manager.apply()) << c.what;
        EXPECT_EQ(printer.module().atCommands().size(), sent) << c.what;
        manager.setDeviceName(fresh.deviceName());
        manager.setIOSPortName(fresh.iOSPortName());
        manager.setPinCode(std::nullopt);
        manager.setAutoConnect(false);
        manager.setSecurity(1);
    }
    manager.close();
}

TEST_F(BluetoothSettings, AtManagerLoadFailsOnRepliesItCannotRead) {
    struct Case {
        const char* name;
        const char* value;
        bool fail;
    };
    // AGSM 3 and ADNRP 0 are answers the manager cannot use, while AGLN is made to fail outright,
    // so its empty value is not read. Each case gets its own printer, which keeps one case's setup
    // out of the next.
    for (const Case& c :
         {Case{"AGSM", "3", false}, Case{"ADNRP", "0", false}, Case{"AGLN", "", true}}) {
        std::string name = std::string("printer-") + c.name;
        auto& printer = addPrinter(info(name));
        if (c.fail) {
            printer.module().failAt(c.name);
        } else {
            printer.module().setAt(c.name, c.value);
        }
        CONNECTBLUEBluetoothManager manager("BT:" + name);
        ASSERT_TRUE(manager.open()) << c.name;
        EXPECT_FALSE(manager.loadSettingWithUpdateSetting(true)) << c.name;
        // A failed load closes the manager itself, so no close call follows.
        EXPECT_FALSE(manager.opened()) << c.name;
    }
}

TEST_F(BluetoothSettings, AtManagerReportsThePairingPermissionThePrinterHas) {
    auto& printer = addPrinter(info("printer1"));
    // AGPM 1 means no pairing permission. The setter's rule of keeping pairing on while secured
    // does not override what was loaded, even with security 1.
    printer.module().setAt("AGPM", "1");
    CONNECTBLUEBluetoothManager manager("BT:printer1");
    ASSERT_TRUE(manager.open());
    ASSERT_TRUE(manager.loadSettingWithUpdateSetting(true));
    EXPECT_EQ(manager.security(), 1);
    EXPECT_FALSE(manager.pairingPermission());
    manager.close();
}

TEST_F(BluetoothSettings, AtManagerWithoutAPrinterStaysClosed) {
    CapturedLog log;
    CONNECTBLUEBluetoothManager manager("BT:nobody");
    EXPECT_FALSE(manager.open());
    EXPECT_FALSE(manager.opened());
    EXPECT_TRUE(log.has("getPort failure."));
}

TEST_F(BluetoothSettings, SettingsManagerLoadsWhatThePrinterReports) {
    auto& printer = addPrinter(info("mini1"));
    auto& module = printer.module();
    module.setSetting(0x32, platform::bytesOf("ABC"));
    // A reply of 00 marks a setting the printer does not have: codes 34 and 3A end up with
    // capability 1 and are missing from supportedFunctions.
    module.setSetting(0x34, {0x00});
    // Two flags are inverted on the wire: the character 0 at code 35 loads as auto connection on,
    // and 1 at code 39 as discovery off. At code 33 the character 3 stands for security 2.
    module.setSetting(0x35, platform::bytesOf("0"));
    module.setSetting(0x33, platform::bytesOf("3"));
    module.setSetting(0x31, {0x01});
    module.setSetting(0x39, platform::bytesOf("1"));
    module.setSetting(0x3A, {0x00});
    ONYXBluetoothManager manager("BT:mini1");
    // Set beforehand to show that loading clears it: the printer's answer to code 31 does not
    // carry the PIN.
    manager.setPinCode("9999");
    ASSERT_TRUE(manager.open());
    ASSERT_TRUE(manager.loadSettingWithUpdateSetting(true));
    EXPECT_EQ(manager.deviceName(), "ABC");
    EXPECT_EQ(manager.deviceNameCapability(), 0);
    EXPECT_EQ(manager.iOSPortNameCapability(), 1);
    EXPECT_TRUE(manager.autoConnect());
    EXPECT_EQ(manager.security(), 2);
    EXPECT_FALSE(manager.pinCode()) << "never read back";
    EXPECT_EQ(manager.pinCodeCapability(), 0);
    EXPECT_FALSE(manager.discoveryPermission());
    EXPECT_EQ(manager.bluetoothDiagnosticModeCapability(), 1);
    EXPECT_EQ(manager.pairingPermissionCapability(), 1);
    EXPECT_EQ(manager.supportedFunctions(), (std::vector<uint8_t>{0x32, 0x35, 0x33, 0x31, 0x39}));
    EXPECT_EQ(hexList(module.settingCommands()),
              (std::vector<std::string>{"1B 1C 26 52 32", "1B 1C 26 52 34", "1B 1C 26 52 35",
                                        "1B 1C 26 52 33", "1B 1C 26 52 31", "1B 1C 26 52 39",
                                        "1B 1C 26 52 3A"}));
    manager.close();
}

TEST_F(BluetoothSettings, SettingsManagerAppliesAndStores) {
    auto& printer = addPrinter(info("mini1"));
    auto& module = printer.module();
    for (uint8_t code : {0x32, 0x35, 0x33, 0x31, 0x39}) {
        module.setSetting(code, platform::bytesOf("1"));
    }
    ONYXBluetoothManager manager("BT:mini1");
    ASSERT_TRUE(manager.open());
    ASSERT_TRUE(manager.loadSettingWithUpdateSetting(true));
    size_t reads = module.settingCommands().size();
    manager.setDeviceName("Till");
    manager.setAutoConnect(false);
    manager.setSecurity(2);
    manager.setPinCode("1234");
    manager.setDiscoveryPermission(true);
    ASSERT_TRUE(manager.apply());
    // A write is 1B 1C 26 53, the code, a two-byte length with the low byte first, and the data:
    // Till gives 04 00 54 69 6C 6C. Security 2 becomes the character 3, byte 33, and the closing
    // 1B 1C 26 57 stores the settings.
    EXPECT_EQ(
        hexList(module.settingCommands(), reads),
        (std::vector<std::string>{"1B 1C 26 53 32 04 00 54 69 6C 6C", "1B 1C 26 53 35 01 00 31",
                                  "1B 1C 26 53 33 01 00 33", "1B 1C 26 53 31 04 00 31 32 33 34",
                                  "1B 1C 26 53 39 01 00 30", "1B 1C 26 57"}));
    EXPECT_TRUE(module.stored());
    std::string description = manager.description();
    EXPECT_EQ(description.find("1234"), std::string::npos) << description;
    manager.close();
}

TEST_F(BluetoothSettings, SettingsManagerStopsAtARefusalOrAnUnknownReply) {
    struct Case {
        uint8_t reply;
        bool logsUnknown;
    };
    // Replies 31 and 32 are refusals the manager knows; 41 is not, so it is logged, but it stops
    // apply just the same.
    for (const Case& c : {Case{0x31, false}, Case{0x32, false}, Case{0x41, true}}) {
        std::string name = "mini" + std::to_string(c.reply);
        auto& printer = addPrinter(info(name));
        printer.module().setSetting(0x32, platform::bytesOf("ABC"));
        printer.module().setSetting(0x35, platform::bytesOf("0"));
        // The name is the first setting written, so a bad reply to it must stop apply before code
        // 35 and the store command. No setter is called after loading, so apply evidently writes
        // unchanged values back too.
        printer.module().setWriteReply(0x32, c.reply);
        ONYXBluetoothManager manager("BT:" + name);
        ASSERT_TRUE(manager.open());
        ASSERT_TRUE(manager.loadSettingWithUpdateSetting(true));
        CapturedLog log;
        EXPECT_FALSE(manager.apply());
        EXPECT_EQ(log.has("Unknown response 0x41"), c.logsUnknown);
        auto commands = printer.module().settingCommands();
        EXPECT_EQ(hexString(commands.back()), "1B 1C 26 53 32 03 00 41 42 43") << "nothing after";
        EXPECT_FALSE(printer.module().stored());
        manager.close();
    }
}

TEST_F(BluetoothSettings, SettingsManagerRefusesValuesThePrinterCannotTake) {
    auto& printer = addPrinter(info("mini1"));
    printer.module().setSetting(0x32, platform::bytesOf("ABC"));
    printer.module().setSetting(0x33, platform::bytesOf("1"));
    printer.module().setSetting(0x31, {0x01});
    ONYXBluetoothManager manager("BT:mini1");
    ASSERT_TRUE(manager.open());
    ASSERT_TRUE(manager.loadSettingWithUpdateSetting(true));
    size_t reads = printer.module().settingCommands().size();
    struct Case {
        const char* what;
        std::function<void(ONYXBluetoothManager&)> change;
    };
    const Case cases[] = {
        {"17 characters",
         [](auto& m) {
             m.setDeviceName("0123456789abcdefg");
         }},
        {"a tab",
         [](auto& m) {
             m.setDeviceName("a\tb");
         }},
        {"SSP, which it has no code for",
         [](auto& m) {
             m.setSecurity(1);
         }},
        {"a 3-digit PIN",
         [](auto& m) {
             m.setPinCode("123");
         }},
    };
    for (const Case& c : cases) {
        manager.setDeviceName("ABC");
        manager.setSecurity(0);
        manager.setPinCode(std::nullopt);
        c.change(manager);
        size_t before = printer.module().settingCommands().size();
        EXPECT_FALSE(manager.apply()) << c.what;
        bool ssp = std::string(c.what).rfind("SSP", 0) == 0;
        // Security 1 has no counterpart on this printer; apply has to fail without writing code
        // 33, rather than fall back to another mode.
        for (const auto& command : hexList(printer.module().settingCommands(), before)) {
            EXPECT_FALSE(ssp && command.rfind("1B 1C 26 53 33", 0) == 0)
                << "SSP written as another mode: " << command;
        }
    }
    // Unlike the AT manager's test, this one tolerates writes before the refusal, such as a valid
    // name ahead of a bad PIN. What must not follow is the store command.
    for (const auto& command : hexList(printer.module().settingCommands(), reads)) {
        EXPECT_NE(command, "1B 1C 26 57") << "stored";
    }
    manager.close();
}

TEST_F(BluetoothSettings, SettingsManagerWithNothingReportedAppliesWithoutWriting) {
    auto& printer = addPrinter(info("mini1"));
    ONYXBluetoothManager manager("BT:mini1");
    ASSERT_TRUE(manager.open());
    ASSERT_TRUE(manager.loadSettingWithUpdateSetting(true));
    size_t reads = printer.module().settingCommands().size();
    // With no setting reported, apply has nothing to do and succeeds, without even sending the
    // store command.
    EXPECT_TRUE(manager.apply());
    EXPECT_EQ(printer.module().settingCommands().size(), reads);
    manager.close();
}

// A read reply behind other bytes, split over several reads.
TEST_F(BluetoothSettings, SettingsReplyIsFoundBehindOtherBytesAndAcrossReads) {
    int device = -1;
    backend->attach(info("mini1"), [&](int fd) { device = fd; });
    ONYXBluetoothManager manager("BT:mini1");
    ASSERT_TRUE(manager.open());
    // A thread plays the printer, because readSettingWithRequest holds up the test's own thread
    // until it has an answer.
    std::thread printer([&] {
        uint8_t request[5];
        size_t got = 0;
        while (got < 5) {
            ssize_t n = ::read(device, request + got, 5 - got);
            got += n > 0 ? size_t(n) : 0;
        }
        // Three foreign bytes, then the request echoed as 1B 1C 26 52 32, then ABC and a closing
        // 00. Cut into pieces of 5, 5 and 2, the echo is split after 1B 1C, so the reader has to
        // join pieces before it can find it.
        platform::Bytes reply = bytesFromHex("23 86 00 1B 1C 26 52 32 41 42 43 00");
        for (size_t at = 0; at < reply.size(); at += 5) {
            size_t n = std::min<size_t>(5, reply.size() - at);
            ASSERT_EQ(::write(device, reply.data() + at, n), ssize_t(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    auto answer = manager.readSettingWithRequest(0x32);
    // Joined ahead of the ASSERT, which leaves the function on failure; destroying a thread that
    // is still joinable would end the process.
    printer.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<std::string>(*answer), "ABC");
    manager.close();
    ::close(device);
}
