/*
 * Starts simulated printers for the tests and searches their received bytes. The start helper
 * draws a new loopback address for each attempt, and a null result comes with a recorded test
 * failure.
 */
#pragma once

#include "printer-port/OnyxPrinterStatus.h"
#include "tools/printer-sim/PrinterSim.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

// A simulated printer on an address of its own in 127.0.0.0/8, so that tests running side by
// side never share ports.
inline std::string freshLoopbackAddress() {
    static std::mt19937 random{std::random_device{}()};
    return "127." + std::to_string(16 + random() % 230) + "." + std::to_string(random() % 256) +
           "." + std::to_string(1 + random() % 254);
}

inline std::unique_ptr<printersim::PrinterSim>
startSimulatedPrinter(printersim::PrinterSimConfig config = {},
                      printersim::PrinterConditions conditions = {}) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        config.address = freshLoopbackAddress();
        auto sim = std::make_unique<printersim::PrinterSim>(config);
        // Set before the start, so that even the first connection meets these conditions.
        sim->setConditions(conditions);
        if (sim->start()) {
            return sim;
        }
    }
    ADD_FAILURE() << "no free loopback address for the simulated printer";
    return nullptr;
}

// Returns an empty string on success, so comparing with "" makes a failing test print the missing
// bytes and the whole stream.
inline std::string containsHex(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos ? "" : needle + " missing in " + haystack;
}
