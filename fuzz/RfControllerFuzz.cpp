// Arbitrary contactless controller data: unasked bytes (card-detected notifications, whose card
// initialisation exchanges further packets) and the answers to every card function, each answer
// a piece of the input. Slots, reply data and caller buffers must stay within their bounds.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/contactless/Iso14443.h"
#include "payment/AudioReaderSDK/contactless/Iso15693.h"
#include "payment/AudioReaderSDK/contactless/Mifare.h"
#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "payment/AudioReaderSDK/contactless/RC663State.h"
#include "payment/AudioReaderSDK/contactless/StSri.h"

#include <array>
#include <vector>

namespace {

// The input cut into pieces: a length byte, then that many bytes.
struct Pieces {
    // Start of what is left of the input; the bytes belong to the fuzzer and are only read here.
    const uint8_t* data;
    size_t size;

    // The length is cut to what is left: the bytes 05 AA BB give the piece AA BB and leave
    // nothing. Every call with input left uses up at least the length byte, even when the piece is
    // empty, and the loop in the entry point relies on this to end.
    std::vector<uint8_t> next() {
        if (size == 0) {
            return {};
        }
        size_t length = std::min<size_t>(data[0], size - 1);
        std::vector<uint8_t> piece(data + 1, data + 1 + length);
        data += 1 + length;
        size -= 1 + length;
        return piece;
    }
};

// The input and the clock live outside the entry point because the hooks capture nothing; both are
// set anew for each input.
Pieces pieces{nullptr, 0};
uint64_t ticks = 0;

void deliver(const std::vector<uint8_t>& bytes) {
    payment::rc663DataAvailable(bytes.data(), static_cast<int>(bytes.size()));
}

// Runs before and after the card functions, since both unasked bytes and answers can change the
// slots.
void checkSlots() {
    for (int slot = 0; slot < payment::kRFSlotCount; ++slot) {
        auto card = payment::rfGetCardSlot(slot);
        fuzz::require(card && card->identifierLength >= 0 && card->identifierLength <= 12);
        fuzz::require(payment::rfGetCardTypeName(slot) != nullptr);
    }
    fuzz::require(payment::rfReplyData().size() <= payment::kRFReplyCapacity);
}

// Calls the functions of every card family on the slot, whatever card it holds, so a function also
// meets slots of another kind. Results are dropped; what counts is that lengths and counts stay in
// range.
void runCardFunctions(int slot) {
    std::array<uint8_t, payment::kRFReplyCapacity> output{};
    std::array<uint8_t, 16> key{};
    int length = 0;
    uint16_t statusWord = 0;
    payment::mfRead16(slot, 4, output.data());
    payment::mfAuth(slot, 'A', 4, key.data());
    payment::mfUlcAuth(slot, key.data());
    payment::iso14GetATS(slot, output.data(), &length);
    fuzz::require(length <= payment::kRFReplyCapacity);
    // 00 A4 04 00 is the ISO 7816 SELECT by name; the key array merely lends its first seven bytes
    // as data.
    payment::iso14APDU(slot, 0x00, 0xA4, 0x04, 0x00, key.data(), 7, output.data(), &length,
                       &statusWord);
    fuzz::require(length <= payment::kRFReplyCapacity);
    payment::iso15GetSystemInformation(slot);
    // Four blocks of the largest size a card can announce.
    std::array<uint8_t, 4 * 32> blocks{};
    int count = 4;
    payment::iso15Read(slot, 0, &count, blocks.data());
    fuzz::require(count >= 0 && count <= 4);
    // Set again because the read takes the count by pointer and may have changed it.
    count = 2;
    payment::iso15Write(slot, 0, &count, blocks.data());
    payment::iso15GetBlocksSecurityStatus(slot, 0, 4, output.data());
    payment::stSRIReadBlock(slot, 1, output.data());
    payment::rc663ResumeLoop(slot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Clears what the previous input left, so that a run depends on its own bytes alone. The
    // pieces must be in place before the hooks are used, as a write takes its answer from them.
    payment::rc663::resetLibraryState();
    pieces = {data, size};
    ticks = 0;
    payment::RFHooks hooks;
    // The answer arrives inside the write, before it returns. Once the input is used up, each
    // write is answered with an empty piece.
    hooks.rc663Write = [](const uint8_t*, int) {
        deliver(pieces.next());
        return 0;
    };
    // Sleeping only moves the clock, so waits in the library cost no real time and repeat exactly.
    hooks.rfSleep = [](unsigned ms) {
        ticks += ms;
    };
    hooks.rfGetTickCount = [] {
        return ticks;
    };
    payment::rfSetHooks(hooks);
    payment::rc663Init(0x1FF, 300);
    while (pieces.size > 0) {
        deliver(pieces.next());
        checkSlots();
        // The slot follows the clock, so it depends on the sleeps so far as well as on the rounds.
        runCardFunctions(static_cast<int>(ticks % payment::kRFSlotCount));
        checkSlots();
        ticks += 250;
    }
    return 0;
}
