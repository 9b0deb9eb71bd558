#pragma once

#include <array>
#include <cstdint>

namespace payment {

// What the library keeps of one detected card. Four slots, 0 to 3, filled in turn.
struct RFCardSlot {
    uint8_t optionFlag = 0; // ISO 15693 writes of this card carry the Option flag (bit 0)
    int kind = 0;           // the controller's card kind, 1..6
    int type = 0;           // card type code, see rfGetCardTypeName
    std::array<uint8_t, 12> identifier{};
    int identifierLength = 0;
    uint16_t ATQA = 0; // first ATQA byte high, second low
    uint16_t SAK = 0;
    uint8_t AFI = 0;
    uint8_t DSFID = 0;
    int blockSize = 0;
    int nBlocks = 0;
};

inline constexpr int kRFSlotCount = 4;

} // namespace payment
