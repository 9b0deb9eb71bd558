/*
 * Gives callers bounds-checked access to the shared card slots, as a copy, a type name or a block
 * size change.
 */
#include "payment/AudioReaderSDK/contactless/RC663State.h"

#include <array>

namespace payment {

namespace {

// Indexed by the slot's type code, so the order is fixed: detection stores 11 for FeliCa and 14 or
// 15 for PicoPass.
constexpr std::array<const char*, 16> kTypeNames{
    "Unknown",
    "Mifare Mini",
    "Mifare Classic 1K",
    "Mifare Classic 4K",
    "Mifare Ultralight",
    "Mifare Ultralight C",
    "ISO 14443A",
    "Mifare Plus",
    "ISO 15693",
    "Mifare Desfire",
    "ISO 14443B",
    "FeliCa",
    "ST SRI",
    "EMV Payment",
    "PicoPass 15693",
    "PicoPass 14443B",
};

} // namespace

const char* rfGetCardTypeName(int slot) {
    auto card = rfGetCardSlot(slot);
    if (!card || card->type < 0 || card->type >= static_cast<int>(kTypeNames.size())) {
        return kTypeNames[0];
    }
    return kTypeNames[static_cast<size_t>(card->type)];
}

std::optional<RFCardSlot> rfGetCardSlot(int slot) {
    if (!rc663::validSlot(slot)) {
        return std::nullopt;
    }
    // Returned by value, so a later detection that refills the slot does not change the caller's
    // copy.
    return rc663::locked(
        [slot](rc663::LibraryState& library) { return library.slots[static_cast<size_t>(slot)]; });
}

bool rfSetCardBlockSize(int slot, int blockSize) {
    if (!rc663::validSlot(slot)) {
        return false;
    }
    return rc663::locked([slot, blockSize](rc663::LibraryState& library) {
        library.slots[static_cast<size_t>(slot)].blockSize = blockSize;
        return true;
    });
}

int felicaInitCard(int slot) {
    // A slot outside 0..3 gives 0, which rejects the card.
    return rfSetCardBlockSize(slot, 16) ? 1 : 0;
}

} // namespace payment
