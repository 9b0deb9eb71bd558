/*
 * Turns a stream of bytes from the host into command frames and produces the frames the reader
 * plays back. Received bytes collect in heard_ until cutFrames can take out a whole frame;
 * describe splits it into fields, and handle records it and decides whether and how to answer.
 * Cutting and handling run under the lock taken by receive. Frames heard before wake are recorded
 * but get no answer.
 */
#include "tools/audio-reader-sim/AudioReader.h"

#include "payment/AudioReaderSDK/ASCCrc.h"
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/ASCStatus.h"

#include "tools/audio-reader-sim/AudioReaderBarcode.h"
#include "tools/audio-reader-sim/AudioReaderCardWait.h"
#include "tools/audio-reader-sim/AudioReaderCards.h"
#include "tools/audio-reader-sim/AudioReaderContactless.h"
#include "tools/audio-reader-sim/AudioReaderEmv.h"
#include "tools/audio-reader-sim/AudioReaderFirmware.h"
#include "tools/audio-reader-sim/AudioReaderKeyManagement.h"
#include "tools/audio-reader-sim/AudioReaderMagneticHead.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"

#include <algorithm>
#include <array>

namespace ascsim {

namespace {

using platform::Bytes;

using namespace payment::ascframe;

using readersim::take;

constexpr size_t checksumSize = 2;

using Family = std::optional<Answer> (*)(AudioReaderContents&, const ReceivedCommand&);

// Every family of commands the reader knows, each answering only its own commands.
constexpr std::array<Family, 9> families{
    answerSystem,       answerCards,    answerKeyManagement, answerFirmware,    answerEmvMessages,
    answerMagneticHead, answerCardWait, answerBarcode,       answerContactless,
};

// The first family that returns an answer wins. If none does, the status tells an unknown number
// within a known type from an unknown type; a barcode command with number 4, for example, is
// refused for its number.
Answer answer(AudioReaderContents& c, const ReceivedCommand& command) {
    for (Family family : families) {
        if (auto a = family(c, command)) {
            return *a;
        }
    }
    const bool knownType = command.type >= kTypeSystem && command.type <= kTypeBarcode;
    return refused(knownType ? payment::ASCStatus_STATUS_INVALID_COMMAND_NUMBER
                             : payment::ASCStatus_STATUS_INVALID_COMMAND_TYPE);
}

// Needs a complete frame, which cutFrames has already checked: it reads two bytes past the data.
// The CRC covers header and data, starts from 0 and is sent high byte first.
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
    return copy(awake_);
}

size_t AudioReader::strayBytes() const {
    return copy(strayBytes_);
}

// The record, the contents and the stray count survive a power loss; the discarded bytes are not
// counted as stray.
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
        // Without a start byte, find returns the end, so the whole buffer counts as stray and the
        // size check below returns.
        auto start = std::find(heard_.begin(), heard_.end(), kStart);
        strayBytes_ += static_cast<size_t>(start - heard_.begin());
        heard_.erase(heard_.begin(), start);
        if (heard_.size() < kHeaderSize) {
            return;
        }
        const size_t length = static_cast<size_t>(heard_[4] << 8 | heard_[5]);
        // Drops just the start byte, so that a real frame beginning inside the rejected bytes is
        // still found. Without the length limit, noise could announce up to 65535 bytes and hold
        // back the commands behind it.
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
    // The knob is tested last, so it is not consulted for a frame that would go unanswered anyway.
    if (!awake_ || !command.checksumValid || take(knobs_.silentCommands)) {
        return;
    }
    // Power off gets no answer. Frames left in the buffer are still cut and recorded, but now find
    // the reader asleep.
    if (command.type == kTypeSystem && command.subCommand == kSysPowerOff) {
        awake_ = false;
        return;
    }
    // A forced status bypasses the contents, so a waiting card or scan stays in its queue for the
    // next command.
    const Answer a =
        take(knobs_.statusCommands) ? refused(knobs_.status) : answer(contents_, command);
    if (a.silent) {
        return;
    }
    for (int i = 0; i < knobs_.synsBeforeAnswer; ++i) {
        out.push_back(syn());
    }
    Bytes frame = payment::buildResponseFrame(a.status, a.data);
    if (take(knobs_.corruptChecksums)) {
        frame.back() ^= 0xFF;
    }
    out.push_back(std::move(frame));
}

void AudioReader::setContents(const AudioReaderContents& contents) {
    replace(contents_, contents);
}

AudioReaderContents AudioReader::contents() const {
    return copy(contents_);
}

std::vector<ReceivedCommand> AudioReader::commands() const {
    return copy(record_);
}

} // namespace ascsim
