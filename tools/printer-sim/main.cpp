/*
 * Runs a simulated printer as a command-line program. The arguments become a configuration and a
 * set of conditions; main applies the conditions, starts the simulator, prints one "ready" line
 * with its ports, then hands over to a loop that takes control lines from standard input. The same
 * two word parsers serve the flags and the control lines, so a word means the same in both. Bad
 * arguments end the program with 2, a failed start with 1 and an ordinary stop with 0.
 */
#include "tools/printer-sim/PrinterSim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace printersim;

namespace {

// Written by the signal handlers and polled by readControl; volatile sig_atomic_t is the plain
// type a handler may write while the main flow reads it.
volatile std::sig_atomic_t interrupted = 0;

void usage() {
    std::cerr
        << "usage: printer-sim [--address A] [--port P] [--status-port P] [--probe-port P]\n"
           "                   [--discovery-bind A] [--advertise A] [--emulation "
           "onyx|escpos|portable]\n"
           "                   [--model TEXT] [--interface-model TEXT] [--firmware TEXT]\n"
           "                   [--mac aa:bb:cc:dd:ee:ff] [--dip1 N] [--dip2 N]\n"
           "                   [--status online|offline|cover-open|paper-out|drawer-open]...\n"
           "                   [--condition offline-at-begin|offline-at-end|drop|stall|no-reply|"
           "duplicate]...\n"
           "                   [--display connected|disconnected] [--record FILE] [--png FILE]\n";
}

// Words add up: "cover-open" followed by "paper-out" leaves both set. An unknown word returns
// false and changes nothing.
bool applyStatus(PrinterConditions& c, const std::string& word) {
    if (word == "online") {
        // drawerOpen is not part of being online and keeps its value.
        c.offline = c.coverOpen = c.paperOut = false;
    } else if (word == "offline") {
        c.offline = true;
    } else if (word == "cover-open") {
        c.coverOpen = true;
    } else if (word == "paper-out") {
        c.paperOut = true;
    } else if (word == "drawer-open") {
        c.drawerOpen = true;
    } else {
        return false;
    }
    return true;
}

bool applyCondition(PrinterConditions& c, const std::string& word) {
    if (word == "offline-at-begin") {
        c.offlineAtBegin = true;
    } else if (word == "offline-at-end") {
        c.offlineAtEnd = true;
    } else if (word == "drop") {
        c.dropOnNextData = true;
    } else if (word == "stall") {
        c.stall = true;
    } else if (word == "no-reply") {
        c.noReply = true;
    } else if (word == "duplicate") {
        c.duplicateReplies = true;
    } else if (word == "none") {
        // Starting from the defaults and carrying over the five lasting states resets every other
        // condition at once. A new state that should outlive "none" has to be copied here too.
        PrinterConditions cleared;
        cleared.offline = c.offline;
        cleared.coverOpen = c.coverOpen;
        cleared.paperOut = c.paperOut;
        cleared.drawerOpen = c.drawerOpen;
        cleared.displayConnected = c.displayConnected;
        c = cleared;
    } else {
        return false;
    }
    return true;
}

// mac is written only once all six hexadecimal fields have been read: "0a:00:00:00:00:10" gives 10
// in the first byte and 16 in the last.
bool parseMac(const std::string& text, std::array<uint8_t, 6>& mac) {
    unsigned v[6];
    if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) !=
        6) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        mac[size_t(i)] = uint8_t(v[i]);
    }
    return true;
}

// Arguments are taken in pairs, so a last flag without a value fails. A repeated --status adds to
// the earlier ones, while a repeated --port replaces them. std::stoi throws on text that is no
// number, which main turns into the usage message.
bool parseArguments(int argc, char** argv, PrinterSimConfig& config, PrinterConditions& c) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        std::string value = argv[++i];
        if (flag == "--address") {
            config.address = value;
        } else if (flag == "--port") {
            config.dataPort = uint16_t(std::stoi(value));
        } else if (flag == "--status-port") {
            config.statusPort = uint16_t(std::stoi(value));
        } else if (flag == "--probe-port") {
            config.probePort = uint16_t(std::stoi(value));
        } else if (flag == "--discovery-bind") {
            config.discoveryBind = value;
        } else if (flag == "--advertise") {
            config.advertiseAddress = value;
        } else if (flag == "--emulation") {
            // Any word other than "escpos" and "portable" selects Onyx.
            config.emulation = value == "escpos"     ? Emulation::EscPos
                               : value == "portable" ? Emulation::Portable
                                                     : Emulation::Onyx;
        } else if (flag == "--model") {
            config.printerModel = value;
        } else if (flag == "--interface-model") {
            config.interfaceModel = value;
        } else if (flag == "--firmware") {
            config.firmware = value;
        } else if (flag == "--mac") {
            if (!parseMac(value, config.mac)) {
                return false;
            }
        } else if (flag == "--dip1") {
            // Base 0 reads the prefix: "16" and "0x10" both give 16, and "010" gives 8.
            config.dipSwitch1 = uint8_t(std::stoi(value, nullptr, 0));
        } else if (flag == "--dip2") {
            config.dipSwitch2 = uint8_t(std::stoi(value, nullptr, 0));
        } else if (flag == "--status") {
            if (!applyStatus(c, value)) {
                return false;
            }
        } else if (flag == "--condition") {
            if (!applyCondition(c, value)) {
                return false;
            }
        } else if (flag == "--display") {
            if (value != "connected" && value != "disconnected") {
                return false;
            }
            c.displayConnected = value == "connected";
        } else if (flag == "--record") {
            config.recordPath = value;
        } else if (flag == "--png") {
            config.pngPath = value;
        } else {
            return false;
        }
    }
    return true;
}

// Control lines on standard input: "status WORD", "condition WORD", "png FILE", "quit".
void readControl(PrinterSim& sim) {
    std::string line;
    while (!interrupted && std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string verb;
        std::string word;
        words >> verb >> word;
        // The change is made on a copy and set only when the word was known, so a refused line
        // leaves the printer as it was.
        PrinterConditions c = sim.conditions();
        bool ok = (verb == "status" && applyStatus(c, word)) ||
                  (verb == "condition" && applyCondition(c, word));
        if (ok) {
            sim.setConditions(c);
        } else if (verb == "png") {
            ok = sim.writePng(word);
        } else if (verb == "quit") {
            // Quitting sends no answer line, unlike the other verbs.
            return;
        }
        // std::endl flushes, so a program waiting at the other end of a pipe gets its answer at
        // once.
        std::cout << (ok ? "ok" : "error") << std::endl;
    }
    // Without a control input the printer runs until it is interrupted.
    while (!interrupted && std::cin.eof()) {
        // Sleeps until a signal handler has run, then the loop looks at the flag again.
        pause();
    }
}

} // namespace

int main(int argc, char** argv) {
    PrinterSimConfig config;
    PrinterConditions conditions;
    try {
        if (!parseArguments(argc, argv, config, conditions)) {
            usage();
            return 2;
        }
    } catch (const std::exception&) {
        usage();
        return 2;
    }
    std::signal(SIGINT, [](int) { interrupted = 1; });
    std::signal(SIGTERM, [](int) { interrupted = 1; });
    PrinterSim sim(config);
    // Set before the start, so that the first client already meets these conditions.
    sim.setConditions(conditions);
    auto started = sim.start();
    if (!started) {
        std::cerr << "printer-sim: " << started.error().description << "\n";
        return 1;
    }
    // Printed only after a successful start, so whoever waits for this line can connect. The ports
    // come from the simulator, not from the configuration.
    std::cout << "ready " << config.address << " data " << sim.dataPort() << " status "
              << sim.statusPort() << " probe " << sim.probePort() << std::endl;
    readControl(sim);
    sim.stop();
    return 0;
}
