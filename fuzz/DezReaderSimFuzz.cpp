// What the simulated DEZ+ reader receives from whoever connects to it: any bytes as they come,
// and any payload inside a well-formed frame, so that its own readers of display text,
// communication parameters and echo requests see every shape; whatever it answers is a whole,
// valid frame.

#include "fuzz/FuzzInput.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"
#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"
#include "tools/dez-reader-sim/DezReader.h"

using platform::Bytes;

namespace {

void checkAnswers(const std::vector<dezsim::Transmission>& out) {
    payment::KLVFrameCutter cutter;
    for (const dezsim::Transmission& t : out) {
        cutter.append(t.bytes);
    }
    while (auto frame = cutter.takeFrame()) {
        fuzz::require(frame->isValid());
    }
    fuzz::require(cutter.bufferedByteCount() == 0);
}

Bytes framedRequest(const Bytes& payload) {
    auto command = payment::KLVCommand::commandWithPayload(
        std::make_shared<payment::KLVCommandPayloadRequest>(payload, false));
    if (!command) {
        return {};
    }
    command->setSequenceNumber(1);
    return payment::KLVFramedCommand::commandWithDataIncludingHeader(command)
        ->framedData()
        .value_or(Bytes{});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    Bytes bytes(data, data + size);
    dezsim::DezReader stream;
    checkAnswers(stream.receive(bytes));
    dezsim::DezReader reader;
    checkAnswers(reader.receive(framedRequest(bytes)));
    return 0;
}
