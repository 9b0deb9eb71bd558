/*
 * Runs the simulated reader as a command-line program. The arguments fill an Options, whose knobs
 * and device are given to a DezReader before a DezReaderServer starts to listen for it. From then
 * on the server works on its own thread, while the main thread turns lines of standard input into
 * calls on the reader or the server. If input ends without a quit, the main thread waits for
 * SIGINT or SIGTERM before it stops the server. The exit code is 2 for bad arguments, 1 when the
 * server can't start and 0 otherwise.
 */
#include "tools/dez-reader-sim/DezReader.h"
#include "tools/dez-reader-sim/DezReaderServer.h"

#include <csignal>

#include <charconv>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

using namespace dezsim;

namespace {

void usage() {
    std::cerr << "usage: dez-reader-sim [PORT] [--address A] [--ignore N] [--refuse N]\n"
                 "                      [--no-ack N] [--corrupt-ack N] [--corrupt-answer N]\n"
                 "                      [--delay MS] [--pieces BYTES] [--card none|chip|stripe]\n"
                 "                      [--battery PERCENT]\n"
                 "  N is a count of frames or \"all\"; PORT 0 (the default) picks a free port.\n"
                 "  Then on standard input: unsolicited ID | card none|chip|stripe | sleep | wake "
                 "| drop |\n"
                 "  quit\n";
}

// The whole text has to be a decimal number from 0 up: "12x", "-1", an empty text and a value too
// large for long give nullopt.
std::optional<long> number(const std::string& text) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> count(const std::string& text) {
    if (text == "all") {
        return kAlways;
    }
    auto n = number(text);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

std::optional<Card> card(const std::string& text) {
    if (text == "none") {
        return Card::None;
    }
    if (text == "chip") {
        return Card::Chip;
    }
    if (text == "stripe") {
        return Card::MagneticStripe;
    }
    return std::nullopt;
}

struct Options {
    uint16_t port = 0;
    std::string address = "127.0.0.1";
    DezReaderKnobs knobs;
    DezDevice device;
};

// Comes last in the chain of options, so a flag that nothing else has taken ends here with no
// target and is refused. A knob is written only when both flag and count are good.
bool setCount(const std::string& flag, const std::string& value, DezReaderKnobs& k) {
    int* target = flag == "--ignore"           ? &k.ignoreCommands
                  : flag == "--refuse"         ? &k.refuseCommands
                  : flag == "--no-ack"         ? &k.dropAcknowledgements
                  : flag == "--corrupt-ack"    ? &k.corruptAcknowledgements
                  : flag == "--corrupt-answer" ? &k.corruptAnswers
                                               : nullptr;
    auto n = count(value);
    if (!target || !n) {
        return false;
    }
    *target = *n;
    return true;
}

bool setOption(const std::string& flag, const std::string& value, Options& o) {
    if (flag == "--address") {
        o.address = value;
        return true;
    }
    if (flag == "--card") {
        auto c = card(value);
        // An unknown word leaves the card at None, but the false result makes main end before the
        // device is used.
        o.device.card = c.value_or(Card::None);
        return c.has_value();
    }
    // Parsed once for the numeric flags below. One with a bad value drops through to setCount,
    // which doesn't know the flag: "--battery 300" passes 255, finds no counter and is refused.
    auto n = number(value);
    if (flag == "--delay" && n) {
        o.knobs.answerDelay = std::chrono::milliseconds(*n);
        return true;
    }
    if (flag == "--pieces" && n) {
        o.knobs.pieceSize = size_t(*n);
        return true;
    }
    if (flag == "--battery" && n && *n <= 255) {
        o.device.information[0xCC] = {uint8_t(*n)};
        return true;
    }
    return setCount(flag, value, o.knobs);
}

bool parseArguments(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Anything without two leading dashes is taken as the port, so "-1" is parsed as a number
        // and fails there. With several ports the last one holds.
        if (arg.rfind("--", 0) != 0) {
            auto port = number(arg);
            if (!port || *port > 65535) {
                return false;
            }
            o.port = uint16_t(*port);
            continue;
        }
        // The increment takes the value along with its flag. A flag at the end of the line has no
        // value and is an error.
        if (i + 1 >= argc || !setOption(arg, argv[++i], o)) {
            return false;
        }
    }
    return true;
}

// One line of the operator's input; false ends the program.
bool control(const std::string& line, DezReader& reader, DezReaderServer& server) {
    std::istringstream words(line);
    std::string verb, argument;
    words >> verb >> argument;
    if (verb == "quit") {
        return false;
    }
    if (verb == "drop") {
        server.dropConnection();
    } else if (verb == "sleep" || verb == "wake") {
        // The variables of the conditions below stay in scope for the later branches. A known verb
        // with an unusable argument, such as "card gold", matches none of them and is reported as
        // unknown; an empty line is ignored.
        reader.setAsleep(verb == "sleep");
    } else if (auto id = number(argument); verb == "unsolicited" && id && *id <= 255) {
        server.sendUnsolicited(uint8_t(*id));
    } else if (auto c = card(argument); verb == "card" && c) {
        // Changes a copy of the current device, so that its other settings survive the change of
        // card.
        DezDevice device = reader.device();
        device.card = *c;
        reader.setDevice(device);
    } else if (!verb.empty()) {
        std::cerr << "unknown: " << line << "\n";
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        usage();
        return 2;
    }
    // Blocked before the server's thread starts, so that only sigwait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    DezReader reader;
    reader.setKnobs(options.knobs);
    reader.setDevice(options.device);
    // Declared after the reader because it keeps a reference to it: the server is destroyed first.
    DezReaderServer server(reader);
    auto port = server.start(options.port, options.address);
    if (!port) {
        std::cerr << "dez-reader-sim: " << port.error().description << "\n";
        return 1;
    }
    // Flushed at once, so that a program reading this through a pipe learns the chosen port while
    // the simulator runs.
    std::cout << "dez-reader-sim listening on " << options.address << ":" << *port << std::endl;
    std::string line;
    bool quit = false;
    while (!quit && std::getline(std::cin, line)) {
        quit = !control(line, reader, server);
    }
    // Without an operator (input closed) the reader serves until it is stopped.
    if (!quit) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
    }
    server.stop();
    return 0;
}
