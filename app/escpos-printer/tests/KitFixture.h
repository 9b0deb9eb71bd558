/*
 * Gives the kit's tests a complete printer stack without hardware: a headless loop, a simulated
 * radio, a notification center, and the manager and SDK built on them. A test adds a simulated
 * printer, connects it through a real scan, prints, and runs the loop so that queued work reaches
 * the printer, where the writes can be read back. Log lines go to a list shared by the whole
 * process, and connection notifications are collected in the order they arrive.
 */
#pragma once

#include "app/escpos-printer/PrinterSDK.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Console lines written while a test runs.
inline std::vector<std::string>& consoleLines() {
    // A static local of an inline function is one object for all source files that include this
    // header.
    static std::vector<std::string> lines;
    return lines;
}

inline bool consoleHas(const std::string& text) {
    for (const auto& line : consoleLines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A kit on the headless main loop whose Bluetooth LE central hears simulated printers.
class KitFixture : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the SDK and manager go before the radio, center
    // and loop they were built on.
    platform::HeadlessLoop loop;
    platform::NotificationCenter center;
    std::shared_ptr<platform::bluetooth::SimulatedRadio> radio =
        platform::bluetooth::SimulatedRadio::create();
    std::shared_ptr<PrinterManager> manager;
    std::shared_ptr<PrinterSDK> sdk;
    std::vector<std::string> posted;

    KitFixture() {
        // The list outlives a test; lines left by an earlier one could satisfy consoleHas()
        // wrongly.
        consoleLines().clear();
        platform::setLogSink([](std::string_view line) { consoleLines().emplace_back(line); });
        // Has to come before the central helper is created, since it applies to centrals made from
        // here on.
        radio->useForNewCentrals();
        manager = PrinterManager::create(
            BluetoothCentralHelper::create(platform::mainQueue(), center), center);
        sdk = PrinterSDK::create(manager, center);
        for (const char* name : {PrinterManager::kPrinterConnectedNotification,
                                 PrinterManager::kPrinterDisconnectedNotification}) {
            center.addObserver(
                name, [this](const platform::Notification& n) { posted.push_back(n.name); });
        }
        loop.runPending();
    }
    ~KitFixture() override { platform::setLogSink(nullptr); }

    // A printer with service 18F0: write characteristic 2AF1 and notify characteristic 2AF0.
    std::shared_ptr<platform::bluetooth::SimulatedPeripheral>
    addPrinter(const std::string& id, const std::string& name, size_t payload = 512) {
        using namespace platform::bluetooth;
        auto p = radio->addPeripheral(id, name);
        // A second service beside the printing one, so the kit has to pick 18F0 out of several.
        p->addService("180A", {{"2A29", Read}});
        p->addService("18F0", {{"2AF0", Notify}, {"2AF1", Write | WriteWithoutResponse}});
        p->setAdvertisedServices({"18F0"});
        // The largest single write the link takes. At the default of 512 a raster row of 56 bytes
        // arrives in one piece.
        p->setMaximumWriteLength(payload);
        return p;
    }

    // Scans until the printer is heard and connects it over Bluetooth LE.
    std::shared_ptr<Printer> connectPrinter(platform::bluetooth::SimulatedPeripheral& p) {
        std::shared_ptr<Printer> found;
        sdk->scanPrintersWithCompletion([&](const std::shared_ptr<Printer>& printer) {
            if (printer->UUIDString() == p.identifier()) {
                found = printer;
            }
        });
        // Lets the scan start before the printer advertises; the next run delivers the
        // advertisement.
        loop.runPending();
        p.advertise();
        loop.runPending();
        sdk->stopScanPrinters();
        // The scan block holds references to this function's locals, so it is removed before they
        // go out of scope.
        sdk->setScanBlock({});
        // Stays null when the printer was not heard. A printer that is returned was found, but its
        // connection may still be incomplete.
        if (found) {
            sdk->connectBT(found);
            loop.runPending();
        }
        return found;
    }

    static std::vector<std::string> hexWrites(const platform::bluetooth::SimulatedPeripheral& p) {
        std::vector<std::string> out;
        for (const auto& w : p.writes("2AF1")) {
            out.push_back(platform::hexString(w));
        }
        return out;
    }
};
