/*
 * Test base that installs a simulated accessory backend for the process, so that ports opened by
 * name reach the printers a test has attached. SetUp installs the backend, addPrinter attaches a
 * printer and keeps it alive, and TearDown removes the MAC source and drops the printers. The free
 * functions read back as hex what a printer has received.
 */
#pragma once

#include "platform/accessory/AccessoryManager.h"
#include "platform/accessory/SimulatedAccessoryBackend.h"
#include "printer-port/AccessoryPrinters.h"
#include "printer-port/Util.h"
#include "tools/printer-sim/AccessoryPrinter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

// Printers of the simulated accessory backend, installed as the process's accessories.
class AccessoryFixture : public ::testing::Test {
protected:
    std::shared_ptr<platform::accessory::SimulatedAccessoryBackend> backend =
        std::make_shared<platform::accessory::SimulatedAccessoryBackend>();

    void SetUp() override {
        platform::accessory::AccessoryManager::shared().setBackends({backend});
    }
    // The MAC source is shared by the whole process, so one left installed would still answer in
    // the next test.
    void TearDown() override {
        printerport::Util::setMACAddressSourceBlock({});
        printers.clear();
    }

    static platform::accessory::AccessoryInfo info(const std::string& name,
                                                   const std::string& model = "SM-L200",
                                                   const std::string& manufacturer = "onyx",
                                                   const std::string& serial = "0012F3AABBCC") {
        return {name, manufacturer, model, serial, {printerport::printerAccessoryProtocol}};
    }

    // The reference stays valid while more printers are added, because the vector holds pointers;
    // it ends with TearDown.
    printersim::AccessoryPrinter& addPrinter(const platform::accessory::AccessoryInfo& i,
                                             printersim::PrinterSimConfig config = {}) {
        printers.push_back(std::make_unique<printersim::AccessoryPrinter>(backend, i, config));
        EXPECT_TRUE(printers.back()->started());
        return *printers.back();
    }

    std::vector<std::unique_ptr<printersim::AccessoryPrinter>> printers;
};

inline std::string receivedHex(printersim::PrinterSim& printer) {
    return platform::hexString(printer.received());
}

// What the printer received, once it ends with `tail` (bytes written last may still be on their
// way) or 10 s have passed.
inline std::string receivedEndingWith(printersim::PrinterSim& printer, const std::string& tail) {
    // 1000 rounds of 10 ms make the 10 s. On a time-out the text so far is returned, so the caller
    // still has to check the ending.
    std::string hex;
    for (int i = 0; i < 1000; ++i) {
        hex = receivedHex(printer);
        if (hex.size() >= tail.size() &&
            hex.compare(hex.size() - tail.size(), tail.size(), tail) == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return hex;
}
