/*
 * Opens an accessory as a printer port and moves bytes through its link. open() asks the virtual
 * choose() for the accessory, which is how USB ports get their own selection, and the waits in
 * writing come from virtual intervals too. writeWithRetry() repeats write() until all is sent or
 * time runs out, and the fixed command sequences are built on it.
 */
#include "printer-port/ExternalAccessoryPort.h"

#include "printer-port/PortParameters.h"
#include "printer-port/Stopwatch.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <thread>

namespace printerport {

namespace {

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

ExternalAccessoryPort::ExternalAccessoryPort(std::string portName, std::string portSettings,
                                             uint32_t timeoutMillis, int32_t emulation)
    : portName_(std::move(portName)), portSettings_(std::move(portSettings)),
      timeout_(timeoutMillis), p_emulation(emulation),
      endCheckedBlockTimeoutMillis_(timeoutMillis) {
    parseDataTimeoutOption();
}

ExternalAccessoryPort::~ExternalAccessoryPort() {
    close();
}

// Takes the first "d" followed by digits anywhere in the settings; -1 means no usable value.
// "d015" gives 15, "d000" keeps its last zero and gives 0, and "d256" is refused.
void ExternalAccessoryPort::parseDataTimeoutOption() {
    static const std::regex option("d[0-9]+");
    dataTimeoutSeconds_ = -1;
    std::smatch match;
    if (!std::regex_search(portSettings_, match, option)) {
        return;
    }
    std::string digits = match.str(0).substr(1);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // More digits than any value below 256 can have: too large to convert, and refused.
    if (digits.size() <= 3 && std::stoi(digits) < 256) {
        dataTimeoutSeconds_ = std::stoi(digits);
    }
}

std::shared_ptr<platform::accessory::Accessory> ExternalAccessoryPort::choose() {
    AccessoryChoice choice;
    if (upperCased(portName_) != "BT:") {
        // The cap on the offset keeps substr from throwing for a name shorter than three
        // characters. "BT:Onyx" gives the target "Onyx", its case unchanged.
        choice.target = portName_.substr(std::min<size_t>(3, portName_.size()));
    }
    auto accessory = chooseAccessory(choice);
    isDKAirCash_ = accessory && accessory->modelNumber() == "SAC10";
    return accessory;
}

std::shared_ptr<platform::accessory::Accessory> USBPort::choose() {
    AccessoryChoice choice;
    choice.models = AccessoryChoice::Models::Usb;
    choice.matchMac = false;
    if (upperCased(portName()).rfind("USB:", 0) == 0) {
        choice.target = portName().substr(4);
    }
    return chooseAccessory(choice);
}

bool ExternalAccessoryPort::open() {
    bool opened = link_.open(choose());
    sleepSeconds(0.1);
    return opened;
}

void ExternalAccessoryPort::close() {
    link_.close();
}

int32_t ExternalAccessoryPort::write(const platform::Bytes& data) {
    return link_.write(data, secShortInterval());
}

std::optional<platform::Bytes> ExternalAccessoryPort::read(uint32_t maximum) {
    return link_.read(maximum, 0.1);
}

// Returns -1 on a lost connection or failed write, even if some bytes have gone out, and a short
// count when time runs out. The limit is whole seconds, so a time-out of 900 ms counts as 0, yet
// one write is still tried.
int32_t ExternalAccessoryPort::writeWithRetry(const platform::Bytes& data) {
    Stopwatch watch;
    size_t total = 0;
    for (;;) {
        if (!isConnected()) {
            return -1;
        }
        int32_t n = write(platform::Bytes(data.begin() + long(total), data.end()));
        if (n < 0) {
            return -1;
        }
        total += size_t(n);
        if (total == data.size()) {
            return int32_t(total);
        }
        if (watch.exceeded(limitSeconds())) {
            return int32_t(total);
        }
        sleepSeconds(secInterval());
    }
}

bool ExternalAccessoryPort::writeSequence(const platform::Bytes& bytes) {
    return writeWithRetry(bytes) == int32_t(bytes.size());
}

// True says that all six bytes were written; no reply from the printer is read.
bool ExternalAccessoryPort::startDataCancel() {
    return writeSequence({0x1B, 0x1D, 0x03, 0x03, 0x00, 0x00});
}

} // namespace printerport
