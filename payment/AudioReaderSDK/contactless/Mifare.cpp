#include "payment/AudioReaderSDK/contactless/Mifare.h"
#include "payment/AudioReaderSDK/contactless/RFCardFrame.h"

#include "platform/foundation/SecureZero.h"

#include <algorithm>

namespace payment {

namespace {

constexpr uint8_t kSelect = 0x93;
constexpr uint8_t kRead = 0x30;
constexpr uint8_t kWrite16 = 0xA0;
constexpr uint8_t kWrite4 = 0xA2;
constexpr uint8_t kLoadKey = 0x01;
constexpr uint8_t kAuthKeyA = 0x60;
constexpr uint8_t kAuthKeyB = 0x61;

uint8_t authCommand(char keyType) {
    return keyType == 'A' ? kAuthKeyA : kAuthKeyB;
}

void needSelect() {
    rc663::locked([](rc663::LibraryState& library) { return library.needSelect = 1; });
}

// Selects when needed, sends the frame to the card, and forces a select after a failure.
int mifareCommand(int slot, std::vector<uint8_t>& frame) {
    auto card = rfGetCardSlot(slot);
    if (!card) {
        return kRFInvalidParameter;
    }
    int force = rc663::locked([](rc663::LibraryState& library) { return library.needSelect; });
    int result = mfSelect(slot, force);
    if (result == kRFOk) {
        result = rc663::sendCardFrame(card->kind, frame);
    }
    if (result != kRFOk) {
        needSelect();
    }
    platform::secureZero(frame);
    return result;
}

std::vector<uint8_t> identifierOf(const RFCardSlot& card) {
    return {card.identifier.begin(), card.identifier.begin() + card.identifierLength};
}

} // namespace

int mfSelect(int slot, int force) {
    auto card = rfGetCardSlot(slot);
    if (!card || card->identifierLength > rc663::kMaxSelectIdentifier) {
        return kRFInvalidParameter;
    }
    auto identifier = identifierOf(*card);
    bool selected = rc663::locked([&identifier](rc663::LibraryState& library) {
        return std::equal(identifier.begin(), identifier.end(), library.lastSelected.begin());
    });
    if (!force && selected) {
        return kRFOk;
    }
    auto frame = rc663::cardFrame({kSelect}, {{identifier.data(), identifier.size()}});
    int result = rc663::sendCardFrame(card->kind, frame);
    if (result == kRFOk) {
        rc663::locked([&identifier](rc663::LibraryState& library) {
            library.needSelect = 0;
            std::copy(identifier.begin(), identifier.end(), library.lastSelected.begin());
            return 0;
        });
    }
    return result;
}

int mfRead16(int slot, int block, uint8_t* output) {
    std::vector<uint8_t> frame{kRead, static_cast<uint8_t>(block)};
    int result = mifareCommand(slot, frame);
    if (result != kRFOk) {
        return result;
    }
    auto answer = rfReplyData();
    if (answer.size() < 16) {
        needSelect();
        return kRFTimeout;
    }
    if (output != nullptr) {
        std::copy(answer.begin(), answer.begin() + 16, output);
    }
    platform::secureZero(answer);
    return kRFOk;
}

namespace {

int write(int slot, uint8_t command, int address, const uint8_t* data, size_t length) {
    if (data == nullptr) {
        return kRFInvalidParameter;
    }
    auto frame = rc663::cardFrame({command, static_cast<uint8_t>(address)}, {{data, length}});
    return mifareCommand(slot, frame);
}

} // namespace

int mfWrite16(int slot, int block, const uint8_t* data16) {
    return write(slot, kWrite16, block, data16, 16);
}

int mfWrite4(int slot, int page, const uint8_t* data4) {
    return write(slot, kWrite4, page, data4, 4);
}

int mfLoadKey(int keyIndex, char keyType, const uint8_t* key6) {
    if (key6 == nullptr) {
        return kRFInvalidParameter;
    }
    auto frame = rc663::cardFrame(
        {kLoadKey, static_cast<uint8_t>(keyIndex), static_cast<uint8_t>(keyType)}, {{key6, 6}});
    return rc663::sendCardFrame(kRFKindIso14443A, frame);
}

int mfAuth(int slot, char keyType, int block, const uint8_t* key6) {
    auto card = rfGetCardSlot(slot);
    if (!card || key6 == nullptr) {
        return kRFInvalidParameter;
    }
    auto frame = rc663::cardFrame(
        {authCommand(keyType), static_cast<uint8_t>(block)},
        {{card->identifier.data(), static_cast<size_t>(card->identifierLength)}, {key6, 6}});
    return mifareCommand(slot, frame);
}

int mfAuthByLoadedKey(int slot, char keyType, int block, int keyIndex) {
    auto card = rfGetCardSlot(slot);
    if (!card) {
        return kRFInvalidParameter;
    }
    auto frame = rc663::cardFrame(
        {authCommand(keyType), static_cast<uint8_t>(block), static_cast<uint8_t>(keyIndex)},
        {{card->identifier.data(), static_cast<size_t>(card->identifierLength)}});
    return mifareCommand(slot, frame);
}

int mfUlcSetKey(int slot, const uint8_t* key16) {
    if (key16 == nullptr) {
        return kRFInvalidParameter;
    }
    // The card keeps each half of the key with its bytes reversed, in two pages each.
    uint8_t pages[4][4] = {{key16[7], key16[6], key16[5], key16[4]},
                           {key16[3], key16[2], key16[1], key16[0]},
                           {key16[15], key16[14], key16[13], key16[12]},
                           {key16[11], key16[10], key16[9], key16[8]}};
    int result = kRFOk;
    for (int page = 0; page < 4 && result == kRFOk; ++page) {
        result = mfWrite4(slot, 0x2C + page, pages[page]);
    }
    platform::secureZero(pages, sizeof pages);
    return result;
}

} // namespace payment
