/*
 * Carries one command packet to the controller and waits for its answer. Card frames pass through
 * rfCardCommand and the installed card command to rc663Exchange, which writes the packet and then
 * polls the shared receive buffer that rc663DataAvailable fills. A successful answer's payload
 * lands in the shared reply data, so rfReplyData has to be read before the next successful
 * exchange replaces it.
 */
#include "payment/AudioReaderSDK/contactless/RC663Controller.h"
#include "payment/AudioReaderSDK/contactless/RC663State.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace payment {

namespace {

constexpr int kCommandTimeoutMs = 1000;
constexpr int kCardFrameCommand = 0x02;
// Card frames use the card kind as the channel, so this equals kRFKindFelica.
constexpr int kFelicaChannel = 4;
constexpr unsigned kPollMs = 10;

int packetLengthOf(const rc663::LibraryState& library) {
    if (library.receiveCount <= 3) {
        return 0;
    }
    // The big-endian length excludes the 4-byte header: 00 05 gives 9, and with only 8 bytes
    // received the result is still 0.
    int length = ((library.receive[2] << 8) | library.receive[3]) + 4;
    return library.receiveCount < length ? 0 : length;
}

void consumePacketOf(rc663::LibraryState& library) {
    int length = packetLengthOf(library);
    // The regions can overlap, hence memmove. With no complete packet the length is 0 and nothing
    // is removed.
    std::memmove(library.receive.data(), library.receive.data() + length,
                 static_cast<size_t>(library.receiveCount - length));
    library.receiveCount -= length;
}

// Takes the answer at the front of the receive buffer; nothing while none is complete.
std::optional<int> takeAnswer(int channel) {
    return rc663::locked([channel](rc663::LibraryState& library) -> std::optional<int> {
        int length = packetLengthOf(library);
        if (length == 0) {
            return std::nullopt;
        }
        // The second byte of an answer is the controller status; 6 becomes -6, the library's
        // time-out code.
        int status = -library.receive[1];
        if (status == 0) {
            int payload = length - 4;
            const uint8_t* from = library.receive.data() + 4;
            if (channel == kFelicaChannel) {
                // The card's own length byte leads a FeliCa answer.
                if (payload < 1) {
                    library.receiveCount = 0;
                    return kRFTimeout;
                }
                ++from;
                --payload;
            }
            // A complete packet has at most 260 bytes, so its payload of up to 256 fits the
            // 266-byte reply. A failed answer leaves the earlier reply data in place.
            std::copy(from, from + payload, library.reply.begin());
            library.replyLength = payload;
        }
        consumePacketOf(library);
        return status;
    });
}

} // namespace

int rc663PacketLength() {
    return rc663::locked([](rc663::LibraryState& library) { return packetLengthOf(library); });
}

void rc663ConsumePacket() {
    rc663::locked([](rc663::LibraryState& library) {
        consumePacketOf(library);
        return 0;
    });
}

int rc663Exchange(int channel, int command, const uint8_t* data, int length, int timeoutMs) {
    if (length < 0 || length > rc663::kMaxPacketData || (length > 0 && data == nullptr)) {
        return kRFInvalidParameter;
    }
    std::vector<uint8_t> packet(static_cast<size_t>(length) + 4);
    packet[0] = static_cast<uint8_t>(channel);
    packet[1] = static_cast<uint8_t>(command);
    packet[2] = static_cast<uint8_t>(length >> 8);
    packet[3] = static_cast<uint8_t>(length);
    std::copy(data, data + length, packet.begin() + 4);
    int written = rc663::writeToController(packet.data(), static_cast<int>(packet.size()));
    std::fill(packet.begin(), packet.end(), 0);
    if (written != 0) {
        return written;
    }
    uint64_t start = rc663::tickCount();
    // The poll count bounds the wait too, so a clock that stands still cannot hang the caller.
    for (int polls = 0;; ++polls) {
        // Checked before any sleep, because the write hook may already have delivered the answer.
        if (auto status = takeAnswer(channel)) {
            return *status;
        }
        // With a 1000 ms time-out and a stopped clock the loop ends at poll 101, as 1010 exceeds
        // 1000.
        if (rc663::tickCount() - start > static_cast<uint64_t>(timeoutMs) ||
            polls * static_cast<int>(kPollMs) > timeoutMs) {
            break;
        }
        rc663::sleepFor(kPollMs);
    }
    // A partly received answer would otherwise be taken for the start of the next one.
    rc663::locked([](rc663::LibraryState& library) { return library.receiveCount = 0; });
    return kRFTimeout;
}

int rc663Command(int channel, int command, const uint8_t* data, int length) {
    return rc663Exchange(channel, command, data, length, kCommandTimeoutMs);
}

int rc663CardCommand(int kind, const uint8_t* frame, int length, int timeoutMs) {
    return rc663Exchange(kind, kCardFrameCommand, frame, length, timeoutMs);
}

void rfInit(RFCardCommandFunction cardCommand) {
    rc663::locked([cardCommand](rc663::LibraryState& library) {
        library.nextSlot = 0;
        library.cardCommand = cardCommand;
        return 0;
    });
}

int rfCardCommand(int kind, const uint8_t* frame, int length) {
    // The pointer is copied out and called without the lock, which the exchange beneath takes
    // itself.
    auto cardCommand =
        rc663::locked([](rc663::LibraryState& library) { return library.cardCommand; });
    return cardCommand ? cardCommand(kind, frame, length, kCommandTimeoutMs) : kRFNoController;
}

std::vector<uint8_t> rfReplyData() {
    return rc663::locked([](rc663::LibraryState& library) {
        return std::vector<uint8_t>(library.reply.begin(),
                                    library.reply.begin() + library.replyLength);
    });
}

} // namespace payment
