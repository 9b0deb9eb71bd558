#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

namespace ascsim {

// What a card makes of one frame: the controller's status for it (0, or the magnitude of the
// library code it becomes, 6 when the card stays silent) and the card's answer.
struct RfCardReply {
    uint8_t status = 0;
    platform::Bytes data;
};

inline RfCardReply cardAnswers(platform::Bytes data = {}) {
    return {0, std::move(data)};
}

// The card stays silent: the controller reports a time-out.
inline RfCardReply cardSilent() {
    return {6, {}};
}

// One contactless card in the simulated field, as the controller sees it.
class SimulatedRfCard {
public:
    virtual ~SimulatedRfCard() = default;

    // The controller's card kind (1 ISO 14443 A, 2 B, 3 ISO 15693, 4 FeliCa, 5 ST SRI,
    // 6 PicoPass).
    virtual int kind() const = 0;
    // The bit of the card-technology mask that finds this card.
    virtual int technologyBit() const = 0;
    // The payload of the controller's card-detected notification.
    virtual platform::Bytes detectionData() const = 0;
    // Answers one card frame as the controller received it.
    virtual RfCardReply answer(const platform::Bytes& frame) = 0;
};

} // namespace ascsim
