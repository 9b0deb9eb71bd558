#include "tools/audio-reader-sim/AudioReader.h"

#include "payment/AudioReaderSDK/ASCCrc.h"
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/ASCStatus.h"

#include <algorithm>

namespace ascsim {

namespace {

using platform::Bytes;

using namespace payment::ascframe;

constexpr size_t checksumSize = 2;
// The reader's own status for success; the host reads it as 100.
constexpr uint8_t statusSuccess = 0;
constexpr size_t customDataSize = 128;

enum : uint8_t {
    TypeSystem = 1,
    TypeKeys = 3,
};

enum : uint8_t {
    SysIdentify = 0x01,
    SysPowerOff = 0x03,
    SysBattery = 0x04,
    SysWriteSerial = 0x08,
    SysReadSerial = 0x09,
    SysRsaBlock = 0x0A,
    SysKeys = 0x0B,
    SysWriteCustom = 0x10,
    SysReadCustom = 0x11,
    SysCounters = 0xAA,
    SysTest = 0xFF,
    KeysSetReaderID = 0x07,
    KeysActivateReaderID = 0x08,
};

// Counts one use of a knob; true when it applies to this command.
bool take(int& count) {
    if (count == kAlways) {
        return true;
    }
    if (count > 0) {
        --count;
        return true;
    }
    return false;
}

struct Answer {
    uint8_t status = statusSuccess;
    Bytes data;
};

Answer ok(Bytes data = {}) {
    return {statusSuccess, std::move(data)};
}

Answer refused(uint8_t status) {
    return {status, {}};
}

uint16_t addressOf(const Bytes& data) {
    return static_cast<uint16_t>(data[0] << 8 | data[1]);
}

Answer identification(const AudioReaderContents& c) {
    Bytes reply = platform::bytesOf(c.ident);
    reply.push_back(0x00);
    reply.insert(reply.end(), c.versionDigits.begin(), c.versionDigits.end());
    return ok(reply);
}

Answer writeCustomData(AudioReaderContents& c, const Bytes& data) {
    if (data.size() != 2 + customDataSize) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    c.customData[addressOf(data)] = Bytes(data.begin() + 2, data.end());
    return ok();
}

Answer readCustomData(const AudioReaderContents& c, const Bytes& data) {
    if (data.size() != 2) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    auto found = c.customData.find(addressOf(data));
    return ok(found == c.customData.end() ? Bytes(customDataSize, 0x00) : found->second);
}

Answer counters(AudioReaderContents& c, const Bytes& data) {
    if (data.size() != 1 || data[0] > 1) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    if (data[0] == 0) {
        std::fill(c.counters.begin(), c.counters.end(), 0x00);
        return ok();
    }
    return ok(c.counters);
}

Answer keys(AudioReaderContents& c, const Bytes& data) {
    if (data.empty()) {
        return ok(c.keyVersion);
    }
    c.keyBlock = data;
    return ok();
}

Answer systemCommand(AudioReaderContents& c, uint8_t sub, const Bytes& data) {
    switch (sub) {
    case SysIdentify:
        return identification(c);
    case SysBattery:
        return ok(c.battery);
    case SysWriteSerial:
        c.serialNumber = data;
        return ok();
    case SysReadSerial:
        return ok(c.serialNumber);
    case SysRsaBlock:
        return ok(c.rsaReply);
    case SysKeys:
        return keys(c, data);
    case SysWriteCustom:
        return writeCustomData(c, data);
    case SysReadCustom:
        return readCustomData(c, data);
    case SysCounters:
        return counters(c, data);
    case SysTest:
        return ok();
    default:
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_NUMBER);
    }
}

Answer keysCommand(AudioReaderContents& c, uint8_t sub, const Bytes& data) {
    switch (sub) {
    case KeysSetReaderID:
        c.readerID = data;
        return ok();
    case KeysActivateReaderID:
        if (data != c.readerID) {
            return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
        }
        c.activatedReaderID = data;
        return ok();
    default:
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_NUMBER);
    }
}

Answer answer(AudioReaderContents& c, const ReceivedCommand& command) {
    switch (command.type) {
    case TypeSystem:
        return systemCommand(c, command.subCommand, command.data);
    case TypeKeys:
        return keysCommand(c, command.subCommand, command.data);
    default:
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_TYPE);
    }
}

ReceivedCommand describe(const Bytes& frame, size_t length) {
    ReceivedCommand r;
    r.frame = frame;
    r.type = frame[2] & ~kToggleSet;
    r.toggle = (frame[2] & kToggleSet) != 0;
    r.subCommand = frame[3];
    r.data = Bytes(frame.begin() + kHeaderSize, frame.begin() + kHeaderSize + length);
    const uint16_t crc = payment::PREFIX_crc16ccit(frame.data(), kHeaderSize + length, 0);
    r.checksumValid = frame[kHeaderSize + length] == (crc >> 8) &&
                      frame[kHeaderSize + length + 1] == (crc & 0xFF);
    return r;
}

} // namespace

Bytes AudioReader::syn() {
    return {kStart, kKindSyn};
}

std::vector<Bytes> AudioReader::wake() {
    std::lock_guard lock(mutex_);
    if (awake_ || knobs_.deafToWakeTone) {
        return {};
    }
    awake_ = true;
    return {syn()};
}

bool AudioReader::isAwake() const {
    std::lock_guard lock(mutex_);
    return awake_;
}

size_t AudioReader::strayBytes() const {
    std::lock_guard lock(mutex_);
    return strayBytes_;
}

void AudioReader::powerDown() {
    std::lock_guard lock(mutex_);
    awake_ = false;
    heard_.clear();
}

std::vector<Bytes> AudioReader::receive(const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    heard_.insert(heard_.end(), bytes.begin(), bytes.end());
    std::vector<Bytes> out;
    cutFrames(out);
    return out;
}

void AudioReader::cutFrames(std::vector<Bytes>& out) {
    for (;;) {
        auto start = std::find(heard_.begin(), heard_.end(), kStart);
        strayBytes_ += static_cast<size_t>(start - heard_.begin());
        heard_.erase(heard_.begin(), start);
        if (heard_.size() < kHeaderSize) {
            return;
        }
        const size_t length = static_cast<size_t>(heard_[4] << 8 | heard_[5]);
        if (heard_[1] != kKindCommand || length > kMaxCommandData) {
            heard_.erase(heard_.begin());
            ++strayBytes_;
            continue;
        }
        const size_t size = kHeaderSize + length + checksumSize;
        if (heard_.size() < size) {
            return;
        }
        Bytes frame(heard_.begin(), heard_.begin() + static_cast<std::ptrdiff_t>(size));
        heard_.erase(heard_.begin(), heard_.begin() + static_cast<std::ptrdiff_t>(size));
        handle(describe(frame, length), out);
    }
}

void AudioReader::handle(const ReceivedCommand& command, std::vector<Bytes>& out) {
    record_.push_back(command);
    if (!awake_ || !command.checksumValid || take(knobs_.silentCommands)) {
        return;
    }
    if (command.type == TypeSystem && command.subCommand == SysPowerOff) {
        awake_ = false;
        return;
    }
    const Answer a =
        take(knobs_.statusCommands) ? refused(knobs_.status) : answer(contents_, command);
    for (int i = 0; i < knobs_.synsBeforeAnswer; ++i) {
        out.push_back(syn());
    }
    Bytes frame = payment::buildResponseFrame(a.status, a.data);
    if (take(knobs_.corruptChecksums)) {
        frame.back() ^= 0xFF;
    }
    out.push_back(std::move(frame));
}

void AudioReader::setKnobs(const AudioReaderKnobs& knobs) {
    std::lock_guard lock(mutex_);
    knobs_ = knobs;
}

AudioReaderKnobs AudioReader::knobs() const {
    std::lock_guard lock(mutex_);
    return knobs_;
}

void AudioReader::setContents(const AudioReaderContents& contents) {
    std::lock_guard lock(mutex_);
    contents_ = contents;
}

AudioReaderContents AudioReader::contents() const {
    std::lock_guard lock(mutex_);
    return contents_;
}

std::vector<ReceivedCommand> AudioReader::commands() const {
    std::lock_guard lock(mutex_);
    return record_;
}

void AudioReader::clearRecord() {
    std::lock_guard lock(mutex_);
    record_.clear();
}

} // namespace ascsim
