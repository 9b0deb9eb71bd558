#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"
#include "platform/foundation/Bytes.h"
#include "tools/dez-reader-sim/DezDevice.h"
#include "tools/dez-reader-sim/Transmission.h"
#include "tools/reader-sim-common/KnobCount.h"
#include "tools/reader-sim-common/ReaderState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace dezsim {

using readersim::kAlways;

// How the reader misbehaves; tests and the program's options set them.
struct DezReaderKnobs {
    int ignoreCommands = 0;       // recorded, neither acknowledged nor answered
    int refuseCommands = 0;       // answered with a negative acknowledgement
    int dropAcknowledgements = 0; // answered without an acknowledgement first
    int corruptAcknowledgements = 0;
    int corruptAnswers = 0;   // an answer sent again after a NACK counts again
    bool holdAnswers = false; // answers wait for releaseHeld()
    std::chrono::milliseconds answerDelay{0};
    size_t pieceSize = 0; // frames go out in writes of at most this many bytes (0: whole)
};

// One frame as the reader cut it from what it received.
struct ReceivedFrame {
    enum class Kind { Command, Acknowledgement, NegativeAcknowledgement, Invalid };
    Kind kind = Kind::Invalid;
    platform::Bytes bytes; // the whole frame
    uint8_t sequenceNumber = 0;
    uint8_t moduleID = 0;
    uint8_t commandID = 0;
    bool isProtected = false;
    // The same command again: same sequence number and body as the command before it.
    bool resend = false;
};

// The DEZ+ reader's side of the link, apart from any transport: bytes in, bytes to send out.
// It cuts frames from the bytes in any chunking, acknowledges and answers commands, sends its
// last answer again when the host reports it lost, and records every frame for tests.
// Thread-safe: a transport thread feeds it while a test turns its knobs.
class DezReader : public readersim::ReaderState<DezReaderKnobs, ReceivedFrame> {
public:
    DezReader();

    std::vector<Transmission> receive(const platform::Bytes& bytes);
    std::vector<Transmission> unsolicited(uint8_t messageID);
    // Any payload, framed with the given number: link messages, short or odd frames for tests.
    std::vector<Transmission> frame(const platform::Bytes& payload, uint8_t sequenceNumber);
    std::vector<Transmission> releaseHeld();
    // The transport lost its link: a partly received frame is dropped.
    void linkClosed();
    // An asleep reader records what it receives and says nothing, until a transport that can
    // wake it (a wake tone, a Bluetooth LE wake-up) does.
    void setAsleep(bool asleep);
    bool isAsleep() const;
    // Wakes the reader; true once it is awake.
    bool wake();

    void setDevice(const DezDevice& device);
    DezDevice device() const;

    std::vector<ReceivedFrame> received() const;
    std::vector<ReceivedFrame> commands() const;

private:
    void handle(const payment::KLVFramedCommand& frame, std::vector<Transmission>& out);
    void handleCommand(ReceivedFrame r, const payment::KLVCommand& command,
                       std::vector<Transmission>& out);
    std::optional<platform::Bytes> answer(const ReceivedFrame& r,
                                          const payment::KLVCommand& command);
    void resendAnswer(uint8_t sequenceNumber, std::vector<Transmission>& out);
    void sendAnswer(std::vector<Transmission>& out);
    void emit(platform::Bytes frame, std::vector<Transmission>& out,
              std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    DezDevice device_;
    payment::KLVFrameCutter cutter_;
    std::optional<platform::Bytes> lastCommand_;
    // The last answer as framed, and its number, kept to send again after a NACK.
    std::optional<platform::Bytes> lastAnswer_;
    uint8_t lastAnswerSequence_ = 0;
    std::vector<platform::Bytes> held_;
    uint8_t unsolicitedSequence_ = 0;
    uint8_t randomValue_ = 0;
    bool asleep_ = false;
};

} // namespace dezsim
