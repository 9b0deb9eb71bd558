/*
 * Moves single 4-byte blocks to and from the card in a slot and sets that slot's block layout at
 * detection. Both transfers look the slot up first, because the card's kind decides how the frame
 * is sent. The read then collects its answer from rfReplyData, which it does only after the send
 * has succeeded.
 */
#include "payment/AudioReaderSDK/contactless/StSri.h"
#include "payment/AudioReaderSDK/contactless/RFCardFrame.h"

#include "platform/foundation/SecureZero.h"

#include <algorithm>

namespace payment {

namespace {

constexpr uint8_t kReadBlock = 0x08;
constexpr uint8_t kWriteBlock = 0x09;
constexpr size_t kBlockSize = 4;

} // namespace

int stInitCard(int slot) {
    if (!rc663::validSlot(slot)) {
        return 0;
    }
    rc663::updateSlot(slot, [](RFCardSlot& card) {
        card.blockSize = static_cast<int>(kBlockSize);
        card.nBlocks = 0;
    });
    return 1;
}

int stSRIReadBlock(int slot, int block, uint8_t* output) {
    auto card = rfGetCardSlot(slot);
    if (!card) {
        return kRFInvalidParameter;
    }
    std::vector<uint8_t> frame{kReadBlock, static_cast<uint8_t>(block)};
    int result = rc663::sendCardFrame(card->kind, frame);
    if (result != kRFOk) {
        return result;
    }
    auto answer = rfReplyData();
    // Any other length counts as a timeout and leaves output untouched, so the copy below writes
    // exactly four bytes.
    if (answer.size() != kBlockSize) {
        return kRFTimeout;
    }
    if (output != nullptr) {
        std::copy(answer.begin(), answer.end(), output);
    }
    // Wiped even when the caller passed no output buffer.
    platform::secureZero(answer);
    return kRFOk;
}

int stSRIWriteBlock(int slot, int block, const uint8_t* data4) {
    auto card = rfGetCardSlot(slot);
    if (!card || data4 == nullptr) {
        return kRFInvalidParameter;
    }
    auto frame =
        rc663::cardFrame({kWriteBlock, static_cast<uint8_t>(block)}, {{data4, kBlockSize}});
    return rc663::sendCardFrame(card->kind, frame);
}

} // namespace payment
