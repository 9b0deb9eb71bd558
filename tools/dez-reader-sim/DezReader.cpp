/*
 * Takes the host's bytes in and returns the transmissions the reader sends back, leaving the
 * sending to a transport. receive cuts frames and passes each to handle, which records it and
 * reacts: a command is acknowledged, run and answered, a damaged frame gets a NACK, and a NACK
 * from the host brings the last answer again. Outgoing frames pass through emit, which splits them
 * into pieces. The private methods take no lock and expect the public method that called them to
 * hold mutex_.
 */
#include "tools/dez-reader-sim/DezReader.h"

#include "payment/ReaderManager/PinPlusReader/ByteString.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"
#include "payment/ReaderManager/PinPlusReader/KLVDirection.h"
#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVStatusWord.h"

namespace dezsim {

namespace {

using payment::KLVCommand;
using payment::KLVFramedCommand;
using readersim::take;

// A command that cannot be framed gives empty bytes, for which emit adds no transmission.
platform::Bytes framed(const std::shared_ptr<KLVCommand>& command) {
    auto frame = KLVFramedCommand::commandWithDataIncludingHeader(command);
    return frame ? frame->framedData().value_or(platform::Bytes{}) : platform::Bytes{};
}

// The sequence number has to be set before framing, which turns the command into bytes.
platform::Bytes unprotectedFrame(const platform::Bytes& payload, uint8_t sequenceNumber) {
    auto command = std::make_shared<KLVCommand>(
        std::make_shared<payment::KLVCommandPayloadResponse>(payload, false),
        payment::KLVDirectionResponse);
    command->setSequenceNumber(sequenceNumber);
    return framed(command);
}

// The reader cannot read what the gateway protected; it answers with an opaque protected
// message of its own: random value, a two-byte result and four trailing bytes.
platform::Bytes protectedAnswer(uint8_t sequenceNumber, uint8_t randomValue) {
    constexpr uint8_t resultLength = 2;
    // The length byte covers only the result 90 00, not the four zeros after it: ten bytes in all,
    // four of header, two of result and four trailing.
    const platform::Bytes body{0x80, resultLength, sequenceNumber, randomValue, 0x90,
                               0x00, 0x00,         0x00,           0x00,        0x00};
    return framed(KLVCommand::commandWithData(body, payment::KLVDirectionResponse));
}

// Inverting every bit of one byte, such as 41 to BE, is sure to change it while the frame keeps
// its length. A frame under three bytes is left as it is.
void corrupt(platform::Bytes& frame) {
    if (frame.size() >= 3) {
        frame[frame.size() - 3] ^= 0xFF;
    }
}

ReceivedFrame describe(const KLVFramedCommand& frame) {
    ReceivedFrame r;
    r.bytes = frame.data().value_or(platform::Bytes{});
    const auto& command = frame.command();
    // The kind stays at its default, Invalid, and module and command stay 0. The sequence number
    // is kept when there is a command to read it from, so that a NACK can name it.
    if (!command || !frame.isValid()) {
        r.sequenceNumber = command ? command->sequenceNumber() : 0;
        return r;
    }
    const auto& payload = *command->payloadData();
    r.sequenceNumber = command->sequenceNumber();
    r.isProtected = command->isProtected();
    r.moduleID = payload.moduleID();
    r.commandID = payload.commandID();
    if (payload.is(payment::KLVCommandLinkStatus)) {
        // The link status follows the module and command bytes, hence offset 2. Any value other
        // than the acknowledgement counts as negative.
        bool positive = payment::bigEndianUInt16At(payload.payloadData(), 2) ==
                        payment::KLVLinkStatusAcknowledgement;
        r.kind = positive ? ReceivedFrame::Kind::Acknowledgement
                          : ReceivedFrame::Kind::NegativeAcknowledgement;
    } else {
        r.kind = ReceivedFrame::Kind::Command;
    }
    return r;
}

} // namespace

DezReader::DezReader() : cutter_(payment::KLVDirectionRequest) {}

std::vector<Transmission> DezReader::receive(const platform::Bytes& bytes) {
    std::lock_guard lock(mutex_);
    std::vector<Transmission> out;
    cutter_.append(bytes);
    // One call may complete several frames or none. An unfinished frame stays in the cutter until
    // later bytes complete it or linkClosed drops it.
    while (auto frame = cutter_.takeFrame()) {
        handle(*frame, out);
    }
    return out;
}

void DezReader::handle(const KLVFramedCommand& frame, std::vector<Transmission>& out) {
    ReceivedFrame r = describe(frame);
    // Commands are recorded by handleCommand instead, because their resend flag must be set before
    // the copy goes into the record.
    if (r.kind == ReceivedFrame::Kind::Command) {
        handleCommand(r, *frame.command(), out);
        return;
    }
    record_.push_back(r);
    if (asleep_) {
        return;
    }
    switch (r.kind) {
    case ReceivedFrame::Kind::Invalid:
        // A damaged frame whose number can be read is reported lost, so that the host sends
        // it again; bytes that are no frame at all are dropped.
        if (frame.command()) {
            emit(framed(KLVCommand::nackCommandWithSequenceNumber(r.sequenceNumber)), out);
        }
        return;
    case ReceivedFrame::Kind::NegativeAcknowledgement:
        resendAnswer(r.sequenceNumber, out);
        return;
    // An acknowledgement needs no reaction, and commands have already returned above.
    case ReceivedFrame::Kind::Acknowledgement:
    case ReceivedFrame::Kind::Command:
        return;
    }
}

void DezReader::handleCommand(ReceivedFrame r, const KLVCommand& command,
                              std::vector<Transmission>& out) {
    platform::Bytes body = command.dataWithGeneralHeader();
    // Compared before lastCommand_ is overwritten. The body is remembered even when the reader
    // sleeps or ignores the command, so the flag says that the host repeated itself, not that an
    // answer exists.
    r.resend = lastCommand_ == body;
    lastCommand_ = body;
    record_.push_back(r);
    // Sleep is tested first, so a command received asleep does not reach the ignoreCommands knob.
    if (asleep_ || take(knobs_.ignoreCommands)) {
        return;
    }
    // A refused command is not run, so sending it again runs it for the first time.
    if (take(knobs_.refuseCommands)) {
        emit(framed(KLVCommand::nackCommandWithSequenceNumber(r.sequenceNumber)), out);
        return;
    }
    if (!take(knobs_.dropAcknowledgements)) {
        platform::Bytes ack = framed(KLVCommand::ackCommandWithSequenceNumber(r.sequenceNumber));
        if (take(knobs_.corruptAcknowledgements)) {
            corrupt(ack);
        }
        emit(std::move(ack), out);
    }
    // A command sent again gets the answer it got before, not a second run.
    if (!r.resend || !lastAnswer_ || lastAnswerSequence_ != r.sequenceNumber) {
        // Also reached by a resend that was never answered: if command 5 was ignored and the last
        // answer belongs to 4, the numbers differ and 5 runs now. A request without an answer
        // clears lastAnswer_, so a later NACK cannot bring back an older one.
        lastAnswer_ = answer(r, command);
        lastAnswerSequence_ = r.sequenceNumber;
    }
    if (lastAnswer_) {
        sendAnswer(out);
    }
}

// A protected command gets its fixed-form answer without touching device_; only the random value
// changes, counting up from 1 and wrapping from 255 to 0. An unprotected one is run on device_.
// Both answers carry the command's own number.
std::optional<platform::Bytes> DezReader::answer(const ReceivedFrame& r,
                                                 const KLVCommand& command) {
    if (r.isProtected) {
        return protectedAnswer(r.sequenceNumber, ++randomValue_);
    }
    platform::Bytes payload = answerRequest(device_, command.payloadData()->payloadData());
    if (payload.empty()) {
        return std::nullopt;
    }
    return unprotectedFrame(payload, r.sequenceNumber);
}

// A NACK naming another number than the last answer's is ignored.
void DezReader::resendAnswer(uint8_t sequenceNumber, std::vector<Transmission>& out) {
    if (lastAnswer_ && lastAnswerSequence_ == sequenceNumber) {
        sendAnswer(out);
    }
}

void DezReader::sendAnswer(std::vector<Transmission>& out) {
    // Works on a copy, so corrupting it leaves the kept answer whole for a later resend.
    platform::Bytes answer = *lastAnswer_;
    if (take(knobs_.corruptAnswers)) {
        corrupt(answer);
    }
    // A held answer has already been through the corruption knob, and it loses answerDelay:
    // releaseHeld sends it without one.
    if (knobs_.holdAnswers) {
        held_.push_back(std::move(answer));
        return;
    }
    emit(std::move(answer), out, knobs_.answerDelay);
}

// With pieceSize 20 a 50-byte frame goes out as 20, 20 and 10 bytes. Only the first piece carries
// the delay, as a transport that adds up delays would otherwise wait before each piece.
void DezReader::emit(platform::Bytes frame, std::vector<Transmission>& out,
                     std::chrono::milliseconds delay) {
    size_t piece = knobs_.pieceSize == 0 ? frame.size() : knobs_.pieceSize;
    for (size_t at = 0; at < frame.size(); at += piece) {
        size_t end = std::min(frame.size(), at + piece);
        out.push_back({platform::Bytes(frame.begin() + long(at), frame.begin() + long(end)),
                       at == 0 ? delay : std::chrono::milliseconds(0)});
    }
}

// Numbered by its own counter, starting at 1, and sent even while the reader is asleep. It does
// not become the last answer, so a NACK cannot bring it back.
std::vector<Transmission> DezReader::unsolicited(uint8_t messageID) {
    std::lock_guard lock(mutex_);
    std::vector<Transmission> out;
    emit(unprotectedFrame({payment::KLVCommandUnsolicitedMessage.moduleID,
                           payment::KLVCommandUnsolicitedMessage.commandID, messageID},
                          ++unsolicitedSequence_),
         out);
    return out;
}

std::vector<Transmission> DezReader::frame(const platform::Bytes& payload, uint8_t sequenceNumber) {
    std::lock_guard lock(mutex_);
    std::vector<Transmission> out;
    emit(unprotectedFrame(payload, sequenceNumber), out);
    return out;
}

std::vector<Transmission> DezReader::releaseHeld() {
    std::lock_guard lock(mutex_);
    std::vector<Transmission> out;
    // Answers leave in the order they were held. Their bytes are moved out, so the list has to be
    // cleared afterwards.
    for (platform::Bytes& answer : held_) {
        emit(std::move(answer), out);
    }
    held_.clear();
    return out;
}

// The last command and answer survive, so a command repeated over the next link still gets its
// earlier answer instead of a second run.
void DezReader::linkClosed() {
    std::lock_guard lock(mutex_);
    cutter_.clear();
    held_.clear();
}

void DezReader::setAsleep(bool asleep) {
    replace(asleep_, asleep);
}

bool DezReader::isAsleep() const {
    return copy(asleep_);
}

bool DezReader::wake() {
    std::lock_guard lock(mutex_);
    asleep_ = false;
    return true;
}

// Replaces what the host's commands had stored as well. The last answer stays, so a resend can
// still be answered from the earlier device.
void DezReader::setDevice(const DezDevice& device) {
    replace(device_, device);
}

DezDevice DezReader::device() const {
    return copy(device_);
}

std::vector<ReceivedFrame> DezReader::received() const {
    return copy(record_);
}

// Includes commands that were ignored, refused, sent again or received asleep, since recording
// comes before those decisions.
std::vector<ReceivedFrame> DezReader::commands() const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedFrame> commands;
    for (const ReceivedFrame& r : record_) {
        if (r.kind == ReceivedFrame::Kind::Command) {
            commands.push_back(r);
        }
    }
    return commands;
}

} // namespace dezsim
