/*
 * Offers each frame to the APDU handler as an I-block, then tries it as an attribution, and stays
 * silent to the rest.
 */
#include "tools/audio-reader-sim/SimulatedIso14443BCard.h"

#include <algorithm>

namespace ascsim {

SimulatedIso14443BCard::SimulatedIso14443BCard(std::array<uint8_t, 4> pupi, ApduHandler apdu)
    : pupi_(pupi), apdu_(std::move(apdu)) {}

platform::Bytes SimulatedIso14443BCard::detectionData() const {
    // ATQB: its first byte, the PUPI, application data and protocol information.
    return {0x50, pupi_[0], pupi_[1], pupi_[2], pupi_[3], 0x00, 0x00, 0x00, 0x00, 0x00, 0x81, 0x81};
}

RfCardReply SimulatedIso14443BCard::answer(const platform::Bytes& frame) {
    if (auto iBlock = answerIBlock(frame, apdu_)) {
        return *iBlock;
    }
    // An attribution is 0x1D, four PUPI bytes and four parameter bytes. One that is refused leaves
    // the parameters of the last accepted one in place.
    if (frame.size() == 9 && frame[0] == 0x1D &&
        std::equal(pupi_.begin(), pupi_.end(), frame.begin() + 1) && !refuseAttrib_) {
        attribParameters_.assign(frame.begin() + 5, frame.end());
        return cardAnswers({0x00});
    }
    return cardSilent();
}

} // namespace ascsim
