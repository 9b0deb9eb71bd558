/*
 * Drives the proximity manager with simulated dongles on a simulated radio, a headless loop and a
 * virtual clock, so no real time has to pass. An advertised reading is queued, delivered when the
 * loop runs, smoothed by the manager and handed to the delegate, whose callbacks fill the vectors
 * that the tests check. Calibration blocks its caller and therefore needs a second thread. The
 * last tests cover the table of registered printers and its JSON form.
 */
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/Log.h"
#include "printer-port/PortException.h"
#include "printer-port/SMProxiPRNTManager.h"
#include "printer-port/tests/SimulatedDongle.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <future>

using namespace printerport;
using namespace std::chrono_literals;
using platform::bytesFromHex;

namespace {

std::vector<std::string>& consoleLines() {
    static std::vector<std::string> lines;
    return lines;
}

struct Report {
    std::string portName;
    int32_t deviceType;
    std::string mac;
    int rssi;
    bool operator==(const Report&) const = default;
};

// The address carried by the fixture's own dongle, as the manager writes it.
constexpr const char* kMac = "00:11:22:33:44:55";

// A manager on the headless main loop: its central's events and its timers run there, on the
// loop's virtual clock, as do its pauses.
class Proximity : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the loop and the radio outlive the dongle and the
    // manager that use them.
    platform::HeadlessLoop loop;
    std::shared_ptr<platform::bluetooth::SimulatedRadio> radio =
        platform::bluetooth::SimulatedRadio::create();
    std::shared_ptr<SMProxiPRNTManager> manager;
    std::shared_ptr<SMProxiPRNTManagerDelegate> delegate =
        std::make_shared<SMProxiPRNTManagerDelegate>();
    std::vector<Report> reports;
    std::vector<std::pair<std::string, std::string>> gone;
    std::unique_ptr<SimulatedDongle> dongle;

    Proximity() {
        // The vector is shared by the process, so lines left by an earlier test are removed first.
        consoleLines().clear();
        platform::setLogSink([](std::string_view line) { consoleLines().emplace_back(line); });
        // Has to come before the manager is created, because the manager makes its central during
        // creation.
        radio->useForNewCentrals();
        manager = SMProxiPRNTManager::create(platform::mainQueue(), platform::mainQueue(),
                                             loop.virtualClock());
        // Delivers the events queued by the creation. A scan is refused while Bluetooth is not on,
        // so the manager must have heard the radio's state before a test starts one.
        loop.runPending();
        delegate->didDiscoverPort = [this](const std::string& port, int32_t type,
                                           const std::string& mac, int rssi) {
            reports.push_back({port, type, mac, rssi});
        };
        delegate->didUpdateState = [this](const std::string& port, const std::string& mac) {
            gone.emplace_back(port, mac);
        };
        manager->setDelegate(delegate);
        // The two leading FF bytes are followed by the six bytes of the address.
        dongle = std::make_unique<SimulatedDongle>(*radio, "dongle",
                                                   bytesFromHex("FF FF 00 11 22 33 44 55"));
    }
    ~Proximity() override {
        // The manager goes first, while the sink and the delegate's targets still exist.
        manager.reset();
        platform::setLogSink(nullptr);
    }

    void hear(std::initializer_list<int> readings) {
        dongle->advertise(readings);
        loop.runPending();
    }

    std::vector<int> reported() const {
        std::vector<int> values;
        for (const auto& r : reports) {
            values.push_back(r.rssi);
        }
        return values;
    }

    // Runs the calibration on a thread of its own while this thread runs the loop and moves
    // time on whenever the calibration pauses; `heard` plays during its first pause.
    int calibrate(std::initializer_list<int> heard) {
        auto clock = loop.virtualClock();
        // The calibration pauses on the virtual clock, which only this thread moves on. Calling it
        // directly from here would therefore never return.
        auto result =
            std::async(std::launch::async, [&] { return manager->calibrateActionArea(kMac); });
        auto ready = [&] {
            return result.wait_for(0s) == std::future_status::ready;
        };
        // One waiter means that the calibration has reached its pause. A refused calibration
        // returns without pausing, so the wait must also end when the result is ready.
        EXPECT_TRUE(loop.runUntil([&] { return clock->waiters() == 1 || ready(); }));
        hear(heard);
        while (!ready()) {
            loop.runUntil([&] { return clock->waiters() == 1 || ready(); });
            // Asked again because the calibration may have ended during the wait; time moves on
            // only while it is paused.
            if (!ready()) {
                loop.advance(500ms);
            }
        }
        return result.get();
    }
};

TEST(ProximityQueue, HoldsItsNewestElementsUpToItsCapacity) {
    // The default capacity is zero, so enqueue drops the element. The factory goes further and
    // makes no queue at all for size 0.
    Queue<int> none;
    none.enqueue(1);
    EXPECT_EQ(none.count(), 0u) << "a queue without a capacity holds nothing";
    EXPECT_EQ(Queue<int>::queueWithSize(0), nullptr);
    auto q = Queue<int>::queueWithSize(3);
    for (int i = 1; i <= 5; ++i) {
        q->enqueue(i);
    }
    // Five elements in a queue of three push out the oldest two, 1 and 2. dequeue then takes the
    // oldest one left, 3, and index 0 moves on to 4.
    EXPECT_EQ(q->queue(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(q->lastObject(), 5);
    EXPECT_EQ(q->dequeue(), 3);
    EXPECT_EQ(q->count(), 2u);
    EXPECT_EQ((*q)[0], 4);
}

TEST_F(Proximity, TheSeventhReadingIsTheFirstReportAndTheWindowsStrongestIsReported) {
    ASSERT_TRUE(manager->startScan());
    // 127 stands for a dongle that has no record.
    EXPECT_EQ(manager->getRSSI(kMac), 127);
    hear({-60, -62, -61, -59, -63, -60});
    EXPECT_TRUE(reports.empty());
    // Six readings have made a record but not filled the window of seven, so the value is still 0.
    EXPECT_EQ(manager->getRSSI(kMac), 0);
    hear({-58});
    EXPECT_EQ(reports, (std::vector<Report>{{"", 0, kMac, -58}}));
    // The window now runs from -62 to -70 and still contains -58, which stays the strongest and is
    // reported again.
    hear({-70});
    EXPECT_EQ(reported(), (std::vector<int>{-58, -58}));
    EXPECT_EQ(manager->getRSSI(kMac), -58);
}

TEST_F(Proximity, AJumpIsHeldUntilTheWholeHistoryJumped) {
    ASSERT_TRUE(manager->startScan());
    // The first six readings only fill the window, and 13 - 6 = 7 reports follow.
    hear({-60, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60});
    ASSERT_EQ(reports.size(), 7u);
    reports.clear();
    // The first -50 is at once the strongest in the window, 10 away from the last report. Six such
    // steps are held at -60, and the seventh lets the new value through.
    hear({-50, -50, -50, -50, -50, -50});
    EXPECT_EQ(reported(), (std::vector<int>(6, -60))) << "held at the last report";
    hear({-50});
    EXPECT_EQ(reported().back(), -50) << "every step of the history jumped";
}

TEST_F(Proximity, AChangeWithinTwoIsReportedAsItIs) {
    ASSERT_TRUE(manager->startScan());
    hear({-60, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60});
    // -58 differs from -60 by exactly 2, which still counts as a small change and is not held.
    hear({-58});
    EXPECT_EQ(reported().back(), -58);
}

TEST_F(Proximity, TheDongleAddressComesFromItsDataOrItsName) {
    // Two bytes of data cannot hold an address, so it is taken from the name: "DK" and 12 hex
    // digits. The short data beginning FF FF does not fall back to its name; otherwise its reading
    // would have been the second for the same address and been reported in the first round.
    SimulatedDongle named(*radio, "named", bytesFromHex("01 02"), "DK0A1B2C3D4E5F");
    SimulatedDongle shortData(*radio, "short", bytesFromHex("FF FF 00 11"), "DK0A1B2C3D4E5F");
    SimulatedDongle shortName(*radio, "short-name", bytesFromHex("01 02"), "DK0A1B");
    SimulatedDongle unnamed(*radio, "unnamed", bytesFromHex("01 02"));
    SimulatedDongle printer(*radio, "sm", bytesFromHex("01 02"), "DKSM1B2C3D4E5F");
    ASSERT_TRUE(manager->startScan(1));
    named.advertise({-40});
    shortData.advertise({-41});
    shortName.advertise({-42});
    unnamed.advertise({-43});
    printer.advertise({-44});
    dongle->advertise({127});
    loop.runPending();
    loop.runPending();
    EXPECT_EQ(reports, (std::vector<Report>{})) << "a record is made first";
    named.advertise({-40});
    shortData.advertise({-41});
    loop.runPending();
    EXPECT_EQ(reports, (std::vector<Report>{{"", 0, "0A:1B:2C:3D:4E:5F", -40}}));
    EXPECT_EQ(manager->getRSSI(kMac), 127) << "RSSI 127 is no reading";
}

TEST_F(Proximity, ARegisteredDongleIsReportedWithItsPort) {
    manager->addSettingForDKAirCashPortName("BT:DK-AirCash", std::nullopt, kMac, -50, "Drawer");
    ASSERT_TRUE(manager->startScan(2));
    // With a window of two the second reading gives the first report, and -50 is the stronger of
    // the pair.
    hear({-50, -51});
    EXPECT_EQ(reports, (std::vector<Report>{{"BT:DK-AirCash", 3, kMac, -50}}));
}

TEST_F(Proximity, WithoutADelegateNothingChangesNotEvenACalibration) {
    manager->setDelegate(nullptr);
    ASSERT_TRUE(manager->startScan(1));
    hear({-50, -50});
    // Without a delegate the readings are ignored entirely, so not even a record exists.
    EXPECT_EQ(manager->getRSSI(kMac), 127);
    // A calibration is refused while a scan is running, so the scan must stop for the missing
    // delegate to be the cause of the 127. The same samples give -44 when a delegate is set.
    manager->stopScan();
    EXPECT_EQ(
        calibrate({-50, -51, -52, -53, -40, -45, -44, -60, -61, -62, -63, -64, -65, -66, -67}),
        127);
}

TEST_F(Proximity, ASilentDongleIsReportedGoneAtTheNextSweepAndForgotten) {
    ASSERT_TRUE(manager->startScan(1));
    // Shifts the readings to 1 s, so the sweep at 5 s sees 4 s of silence and keeps the dongle. By
    // 10 s it has been silent for 9 s and is dropped.
    loop.advance(1s);
    hear({-50, -50});
    loop.advance(4s);
    EXPECT_TRUE(gone.empty()) << "4 s of silence at the first sweep";
    loop.advance(5s);
    EXPECT_EQ(gone, (std::vector<std::pair<std::string, std::string>>{{"", kMac}}));
    EXPECT_EQ(manager->getRSSI(kMac), 127);
}

TEST_F(Proximity, SilentDonglesExpireEvenWhenTheDelegateDoesNotHearOfIt) {
    // An unset callback must not stop the manager from forgetting the dongle.
    delegate->didUpdateState = nullptr;
    ASSERT_TRUE(manager->startScan(1));
    hear({-50, -50});
    loop.advance(10s);
    EXPECT_EQ(manager->getRSSI(kMac), 127);
}

TEST_F(Proximity, TheDelegateIsCalledWithNoLockHeld) {
    std::vector<int> seen;
    delegate->didDiscoverPort = [&](const std::string&, int32_t, const std::string& mac, int) {
        // Both callbacks call back into the manager, which would hang if it held a plain mutex
        // while calling them.
        seen.push_back(manager->getRSSI(mac));
        manager->getSettings();
    };
    delegate->didUpdateState = [&](const std::string&, const std::string& mac) {
        seen.push_back(manager->getRSSI(mac));
    };
    ASSERT_TRUE(manager->startScan(1));
    hear({-50, -50});
    loop.advance(10s);
    // The 127 shows that the record is already removed when the delegate is told that the dongle
    // is gone.
    EXPECT_EQ(seen, (std::vector<int>{-50, 127}));
}

TEST_F(Proximity, ScansStartOnceAndOnlyWithBluetoothOn) {
    EXPECT_FALSE(manager->startScan(0));
    // A refused sampling number leaves the default of 7 in place.
    EXPECT_EQ(manager->samplingNumber(), 7u);
    ASSERT_TRUE(manager->startScan());
    EXPECT_FALSE(manager->startScan());
    // The running scan makes this call return at once, and it logs the same line as the second
    // startScan, hence the count of two below.
    EXPECT_EQ(calibrate({}), 127);
    EXPECT_EQ(std::count(consoleLines().begin(), consoleLines().end(),
                         "A duplicate execution reuest with 'startScan' or 'calibrateActionArea' "
                         "was found."),
              2);
    // The scan is stopped first, so the refusal below comes from the radio being off and not from
    // a duplicate start.
    manager->stopScan();
    radio->setPowered(false);
    loop.runPending();
    EXPECT_FALSE(manager->startScan());
    EXPECT_EQ(consoleLines().back(), "Bluetooth Low Energy is not supported.");
}

TEST_F(Proximity, CalibrationAnswersTheSecondStrongestOfTheLaterSamples) {
    // -40 is the strongest sample and -44 the next, so a single outlier does not decide the
    // result.
    EXPECT_EQ(
        calibrate({-50, -51, -52, -53, -40, -45, -44, -60, -61, -62, -63, -64, -65, -66, -67}),
        -44);
    EXPECT_EQ(calibrate({-50, -51}), 127) << "too few samples within 7 s";
}

TEST_F(Proximity, EntriesAreRefusedForATakenNameOrDongle) {
    // This entry occupies both a port name and a dongle address, so each case below can collide
    // with one of them.
    manager->addSettingForPrinterPortName("TCP:10.0.0.2", "portable", true, kMac, std::nullopt,
                                          "Front");
    struct Case {
        std::function<void()> add;
        const char* reason;
    };
    const Case cases[] = {
        {[&] { manager->addSettingForPrinterPortName("TCP:10.0.0.3", "", false, kMac, {}, ""); },
         "The specified dongle MAC address is already in use."},
        {[&] { manager->addSettingForDKAirCashPortName("BT:D", {}, kMac, {}, ""); },
         "The specified dongleMACAddr is already in use."},
        {[&] { manager->addSettingForPrinterPortName("TCP:10.0.0.2", "", false, "X", {}, ""); },
         "The specified portName is already in use."},
        {[&] { manager->addSettingForPrinterPortName(std::nullopt, "", false, "X", {}, ""); },
         "portName or dongle MAC address is nil."},
        {[&] { manager->addSettingForDKAirCashPortName("BT:D", {}, std::nullopt, {}, ""); },
         "portName or dongleMACAddr is nil."},
    };
    for (const auto& c : cases) {
        try {
            c.add();
            // Reached only when the entry was accepted without an exception.
            ADD_FAILURE() << c.reason;
        } catch (const PortException& e) {
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
    // The refused entries must leave the first one as the only entry, with its dongle still mapped
    // to its port.
    EXPECT_EQ(manager->getSettings().size(), 1u);
    EXPECT_EQ(manager->getPortNameFromMACAddr(kMac), "TCP:10.0.0.2");
}

TEST_F(Proximity, SavedSettingsReadBackKeyedByPortName) {
    manager->addSettingForPrinterPortName("TCP:10.0.0.2", "portable", true, kMac, -55, "Front");
    manager->addSettingForDKAirCashPortName("BT:DK", std::nullopt, "AA:BB", std::nullopt, "Cash");
    auto saved = manager->serializedSettings();
    ASSERT_TRUE(saved);
    auto json = nlohmann::json::parse(*saved);
    EXPECT_EQ(json["TCP:10.0.0.2"]["Device Type"], "Printer");
    EXPECT_EQ(json["TCP:10.0.0.2"]["Threshold RSSI"], -55);
    EXPECT_EQ(json["BT:DK"]["Device Type"], "DK-AirCash");
    // This value was not passed in; it comes with the DK-AirCash kind of entry.
    EXPECT_EQ(json["BT:DK"]["With Drawer"], true);
    EXPECT_NE(saved->find('\n'), std::string::npos) << "indented";

    auto before = manager->getSettings();
    // Emptied first, so equality with the earlier settings can only come from the text read back.
    manager->setSettings({});
    ASSERT_TRUE(manager->deserializeSettings(*saved));
    EXPECT_EQ(manager->getSettings(), before);
    EXPECT_EQ(manager->getSettings().at("BT:DK").deviceType, 3);

    // A list at the top, an entry that is not an object and text that is not JSON are each
    // refused, and the settings already loaded stay as they were.
    for (const char* bad : {"[]", "{\"TCP:1\": 5}", "not json"}) {
        EXPECT_FALSE(manager->deserializeSettings(bad)) << bad;
        EXPECT_EQ(manager->getSettings(), before);
    }
}

} // namespace
