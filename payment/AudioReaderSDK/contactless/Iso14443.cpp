#include "payment/AudioReaderSDK/contactless/Iso14443.h"
#include "payment/AudioReaderSDK/contactless/Mifare.h"
#include "payment/AudioReaderSDK/contactless/RFCardFrame.h"

#include "platform/foundation/SecureZero.h"

#include <algorithm>

namespace payment {

namespace {

constexpr uint8_t kAttrib = 0x1D;
constexpr int kTransceiveFrameCapacity = 280;
constexpr int kMaxApduData = 255;

// The card type of an ISO 14443 A card from its ATQA and SAK; the Ultralight page read decides
// between Ultralight and Ultralight C.
int typeOfTypeA(int slot, uint16_t atqa, uint16_t sak) {
    int family = atqa & 0x0F00;
    if ((sak == 0x24 || sak == 0x20) && atqa == 0x4403) {
        return 9;
    }
    if (sak == 0x00 && atqa == 0x4400) {
        // Only an Ultralight C has a page 16.
        return mfRead16(slot, 16, nullptr) == kRFOk ? 5 : 4;
    }
    if (sak == 0x09 && family == 0x0400) {
        return 1;
    }
    if (sak == 0x08 && family == 0x0400) {
        return 2;
    }
    if (sak == 0x18 && family == 0x0200) {
        return 3;
    }
    if (sak == 0x28 || (sak == 0x20 && (atqa == 0x0400 || atqa == 0x4800 || atqa == 0x0800))) {
        return 13;
    }
    if ((sak & (0x02 | 0x08 | 0x10)) == 0 && (sak & 0x20) != 0) {
        return 6;
    }
    return 0;
}

void setType(int slot, int type) {
    rc663::updateSlot(slot, [type](RFCardSlot& card) { card.type = type; });
}

} // namespace

int iso14InitCard(int slot) {
    auto card = rfGetCardSlot(slot);
    if (!card) {
        return 0;
    }
    if (card->kind == kRFKindIso14443B) {
        setType(slot, 13);
        return iso14BAttrib(slot, 0x00, 0x08, 0x01, 0x00, nullptr, nullptr) == kRFOk ? 1 : 0;
    }
    if (card->kind == kRFKindIso14443A) {
        setType(slot, typeOfTypeA(slot, card->ATQA, card->SAK));
    }
    return 1;
}

int iso14BAttrib(int slot, uint8_t param1, uint8_t param2, uint8_t param3, uint8_t param4, uint8_t*,
                 int*) {
    auto card = rfGetCardSlot(slot);
    if (!card || card->identifierLength < 4) {
        return kRFInvalidParameter;
    }
    const auto& pupi = card->identifier;
    std::vector<uint8_t> frame{kAttrib, pupi[0], pupi[1], pupi[2], pupi[3],
                               param1,  param2,  param3,  param4};
    return rc663::sendCardFrame(card->kind, frame);
}

int iso14GetATS(int slot, uint8_t* output, int* outputLength) {
    auto card = rfGetCardSlot(slot);
    if (!card) {
        return kRFInvalidParameter;
    }
    rc663::locked([](rc663::LibraryState& library) { return library.blockNumber = 0; });
    std::vector<uint8_t> frame{0xE0, 0x80};
    int result = rc663::sendCardFrame(card->kind, frame);
    if (result != kRFOk) {
        rc663::locked([](rc663::LibraryState& library) { return library.needSelect = 1; });
        return result;
    }
    auto answer = rfReplyData();
    if (output != nullptr) {
        std::copy(answer.begin(), answer.end(), output);
    }
    if (outputLength != nullptr) {
        *outputLength = static_cast<int>(answer.size());
    }
    return kRFOk;
}

int iso14BTransieve(int slot, const uint8_t* data, int length, uint8_t* output, int* outputLength) {
    auto card = rfGetCardSlot(slot);
    if (!card || length < 0 || length + 1 > kTransceiveFrameCapacity ||
        (length > 0 && data == nullptr)) {
        return kRFInvalidParameter;
    }
    uint8_t blockNumber =
        rc663::locked([](rc663::LibraryState& library) { return library.blockNumber++; });
    auto frame = rc663::cardFrame({static_cast<uint8_t>(0x02 | (blockNumber & 1))},
                                  {{data, static_cast<size_t>(length)}});
    int result = rc663::sendCardFrame(card->kind, frame);
    if (result != kRFOk) {
        return result;
    }
    auto answer = rfReplyData();
    if (answer.size() < 4) {
        return kRFTimeout;
    }
    // The last two bytes are the frame's CRC.
    if (output != nullptr) {
        std::copy(answer.begin(), answer.end() - 2, output);
    }
    if (outputLength != nullptr) {
        *outputLength = static_cast<int>(answer.size()) - 2;
    }
    platform::secureZero(answer);
    return kRFOk;
}

int iso14APDU(int slot, uint8_t cla, uint8_t ins, uint8_t p1, uint8_t p2, const uint8_t* data,
              int length, uint8_t* output, int* outputLength, uint16_t* statusWord) {
    if (!rc663::validSlot(slot) || length < 0 || length > kMaxApduData ||
        (length > 0 && data == nullptr)) {
        return kRFInvalidParameter;
    }
    const uint8_t le = 0x00;
    auto apdu = length == 0 ? rc663::cardFrame({cla, ins, p1, p2, le})
                            : rc663::cardFrame({cla, ins, p1, p2, static_cast<uint8_t>(length)},
                                               {{data, static_cast<size_t>(length)}, {&le, 1}});
    std::vector<uint8_t> response(kRFReplyCapacity);
    int responseLength = 0;
    int result = iso14BTransieve(slot, apdu.data(), static_cast<int>(apdu.size()), response.data(),
                                 &responseLength);
    platform::secureZero(apdu);
    if (result != kRFOk || responseLength < 3) {
        platform::secureZero(response);
        return kRFTimeout;
    }
    auto n = static_cast<size_t>(responseLength);
    if (statusWord != nullptr) {
        *statusWord = static_cast<uint16_t>((response[n - 2] << 8) | response[n - 1]);
    }
    if (output != nullptr) {
        std::copy(response.begin() + 1, response.begin() + static_cast<long>(n) - 2, output);
    }
    if (outputLength != nullptr) {
        *outputLength = responseLength - 3;
    }
    platform::secureZero(response);
    return kRFOk;
}

} // namespace payment
