/*
 * Simulates the barcode engine's start, stop and poll commands on the state in BarcodeContents.
 * Scans wait in a queue that a poll empties one at a time, and a poll while the engine is off
 * leaves them there.
 */
#include "tools/audio-reader-sim/AudioReaderBarcode.h"

#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"

namespace ascsim {

namespace {

enum : uint8_t {
    BarStart = 0x01,
    BarStop = 0x02,
    BarGetData = 0x03,
};

// Refused starts count too: with busyStarts at 2, the third start succeeds and starts reads 3.
Answer start(BarcodeContents& b) {
    ++b.starts;
    if (b.busyStarts > 0) {
        --b.busyStarts;
        return refused(payment::ASCStatus_STATUS_CARD_NOT_ENABLED);
    }
    b.engineOn = true;
    return ok();
}

Answer poll(BarcodeContents& b) {
    ++b.polls;
    if (!b.engineOn || b.scans.empty()) {
        return refused(payment::ASCStatus_STATUS_NO_DATA);
    }
    platform::Bytes scan = std::move(b.scans.front());
    b.scans.pop_front();
    return ok(std::move(scan));
}

} // namespace

std::optional<Answer> answerBarcode(AudioReaderContents& contents, const ReceivedCommand& command) {
    if (command.type != kTypeBarcode) {
        return std::nullopt;
    }
    BarcodeContents& b = contents.barcode;
    switch (command.subCommand) {
    case BarStart:
        return start(b);
    case BarStop:
        ++b.stops;
        b.engineOn = false;
        return ok();
    case BarGetData:
        return poll(b);
    // Returning none lets the caller refuse the number as invalid.
    default:
        return std::nullopt;
    }
}

} // namespace ascsim
