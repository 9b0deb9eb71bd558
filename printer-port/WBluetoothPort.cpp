/*
 * Talks to a printer over an accessory link by polling: an exchange writes a command, then reads
 * in short attempts with pauses between them until the answer or a time limit comes. Status,
 * firmware text and acknowledgements all arrive on the same link, so one exchange must finish
 * before the next begins. A checked block is opened by beginCheckedBlock, filled through write and
 * closed by endCheckedBlock, which waits for the printer's acknowledgement.
 */
#include "printer-port/WBluetoothPort.h"

#include "printer-port/PortParameters.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace printerport {

namespace {

const platform::Bytes statusRequest{0x1B, 0x76};
const platform::Bytes firmwareRequest{0x1B, 0x1D};
// This is startSequence followed directly by endSequence: an empty block, which lets
// beginCheckedBlock see an acknowledgement before the real block opens.
const platform::Bytes beginSequence{0x1B, 0x1C, 0x15, 0x05, 0x00, 0x00,
                                    0x1B, 0x1C, 0x15, 0x06, 0x00, 0x00};
const platform::Bytes startSequence{0x1B, 0x1C, 0x15, 0x05, 0x00, 0x00};
const platform::Bytes endSequence{0x1B, 0x1C, 0x15, 0x06, 0x00, 0x00};

void pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// Dropping bit 0 accepts 0x26 and 0x27 alike.
bool isAcknowledgement(uint8_t byte) {
    return (byte & 0xFE) == 0x26;
}

} // namespace

// Resetting first keeps flags of an earlier status from surviving. 0x31 gives paper empty and
// offline, 0x32 cover open and offline.
void decodePortableBluetoothStatus(uint8_t byte, OnyxPrinterStatus_2& status) {
    status = OnyxPrinterStatus_2();
    status.rawLength = 1;
    status.raw[0] = byte & 0x33;
    if (byte & 0x01) {
        status.offline = 1;
        status.receiptPaperEmpty = 1;
    }
    if (byte & 0x02) {
        status.coverOpen = 1;
        status.offline = 1;
    }
}

WBluetoothPort::WBluetoothPort(std::string portName, std::string portSettings,
                               uint32_t timeoutMillis)
    : portName_(std::move(portName)), portSettings_(std::move(portSettings)),
      timeout_(timeoutMillis), endCheckedBlockTimeoutMillis_(timeoutMillis) {}

WBluetoothPort::~WBluetoothPort() {
    close();
}

// The bare "BT:", in any letter case, leaves the target at its default; otherwise the first three
// characters are cut, so "BT:Abc" looks for "Abc". The min keeps substr from throwing on a shorter
// name.
bool WBluetoothPort::open() {
    AccessoryChoice choice;
    if (upperCased(portName_) != "BT:") {
        choice.target = portName_.substr(std::min<size_t>(3, portName_.size()));
    }
    choice.models = AccessoryChoice::Models::Any;
    bool opened = link_.open(chooseAccessory(choice));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return opened;
}

void WBluetoothPort::close() {
    link_.close();
}

bool WBluetoothPort::isConnected() {
    link_.waitForEvents(0.01);
    return link_.isConnected();
}

int32_t WBluetoothPort::write(const platform::Bytes& data) {
    return link_.write(data, 0.1);
}

std::optional<platform::Bytes> WBluetoothPort::read(uint32_t maximum) {
    return link_.read(maximum, 0.1, false);
}

// The added second keeps short time-outs usable: 500 ms becomes 1 s, 10000 ms becomes 11 s.
bool WBluetoothPort::getParsedStatus(OnyxPrinterStatus_2& status, uint32_t level) {
    return getParsedStatus(status, level, timeout_ / 1000 + 1);
}

// The level is ignored. One stopwatch covers both sending and waiting, and `status` is changed
// only on success.
bool WBluetoothPort::getParsedStatus(OnyxPrinterStatus_2& status, uint32_t, uint32_t timeoutSec) {
    Stopwatch watch;
    if (!isConnected()) {
        return false;
    }
    // A count of 1 or less, errors included, means the two-byte request did not go out whole, so
    // it is sent again from its first byte.
    while (write(statusRequest) <= 1) {
        if (watch.exceeded(timeoutSec)) {
            return false;
        }
        pause();
        if (!isConnected()) {
            return false;
        }
    }
    if (!isConnected()) {
        return false;
    }
    for (;;) {
        auto byte = read(1);
        // A status byte has bits 4 and 5 both set. Other bytes are dropped, such as a leftover
        // acknowledgement: 0x26 AND 0x30 is 0x20.
        if (byte && !byte->empty() && ((*byte)[0] & 0x30) == 0x30) {
            decodePortableBluetoothStatus((*byte)[0], status);
            return true;
        }
        if (watch.exceeded(timeoutSec)) {
            return false;
        }
        pause();
        if (!isConnected()) {
            return false;
        }
    }
}

bool WBluetoothPort::getOnlineStatus(bool& online) {
    return onlineFromStatus([this](OnyxPrinterStatus_2& s) { return getParsedStatus(s, 2); },
                            online);
}

// The first chunk that is not empty is taken as the whole reply and loses its last two bytes: 10
// bytes leave 8 characters, a single byte leaves an empty text.
bool WBluetoothPort::retrieveFirmwareInformation() {
    write(firmwareRequest);
    Stopwatch watch;
    for (;;) {
        auto chunk = read(128);
        if (chunk && !chunk->empty()) {
            std::string text(chunk->begin(), chunk->end());
            firmwareInformation_ = text.size() < 2 ? "" : text.substr(0, text.size() - 2);
            return true;
        }
        if (watch.exceeded(timeout_ / 1000)) {
            return false;
        }
        pause();
    }
}

// Resumes after the bytes already taken: if 5 of 12 went out, the next write offers the other 7. A
// count of 0 is retried until `limit` seconds pass; a negative one ends the attempt.
bool WBluetoothPort::writeAll(const platform::Bytes& bytes, int64_t limit) {
    Stopwatch watch;
    size_t written = 0;
    while (written < bytes.size()) {
        if (!isConnected()) {
            return false;
        }
        int32_t n = write(platform::Bytes(bytes.begin() + long(written), bytes.end()));
        if (n < 0) {
            return false;
        }
        written += size_t(n);
        if (written < bytes.size()) {
            if (watch.exceeded(limit)) {
                return false;
            }
            pause();
        }
    }
    return true;
}

// The caller's stopwatch decides what the limit includes: beginCheckedBlock starts it before its
// write, endCheckedBlock after. An absent result ends the wait, while an empty read or another
// byte only leads to the next attempt.
bool WBluetoothPort::awaitAcknowledgement(int64_t limit, const Stopwatch& since) {
    for (;;) {
        if (!isConnected()) {
            return false;
        }
        auto byte = read(1);
        if (!byte) {
            return false;
        }
        if (!byte->empty() && isAcknowledgement((*byte)[0])) {
            return true;
        }
        if (since.exceeded(limit)) {
            return false;
        }
        pause();
    }
}

bool WBluetoothPort::beginCheckedBlock() {
    // Whole seconds, at least 10: 10999 ms gives 10 and 11000 ms gives 11.
    int64_t limit = timeout_ < 11000 ? 10 : int64_t(timeout_ / 1000);
    Stopwatch watch;
    // The order matters: the acknowledgement is consumed before the firmware query, which would
    // otherwise take that byte as its reply.
    if (!writeAll(beginSequence, limit) || !awaitAcknowledgement(limit, watch) ||
        !retrieveFirmwareInformation()) {
        return false;
    }
    return writeAll(startSequence, limit);
}

bool WBluetoothPort::endCheckedBlock() {
    int64_t limit =
        endCheckedBlockTimeoutMillis_ < 10000 ? 10 : int64_t(endCheckedBlockTimeoutMillis_ / 1000);
    if (!writeAll(endSequence, limit)) {
        return false;
    }
    Stopwatch watch;
    return awaitAcknowledgement(limit, watch);
}

} // namespace printerport
