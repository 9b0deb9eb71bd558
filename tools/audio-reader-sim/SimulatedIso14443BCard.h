#pragma once

#include "tools/audio-reader-sim/SimulatedIsoDep.h"

#include <array>

namespace ascsim {

// An ISO 14443 B card: attribution with its PUPI, then APDUs in I-blocks.
class SimulatedIso14443BCard : public SimulatedRfCard {
public:
    explicit SimulatedIso14443BCard(std::array<uint8_t, 4> pupi, ApduHandler apdu = {});

    int kind() const override { return 2; }
    int technologyBit() const override { return 0x02; }
    platform::Bytes detectionData() const override;
    RfCardReply answer(const platform::Bytes& frame) override;

    // The card stays silent to its attribution.
    void refuseAttrib() { refuseAttrib_ = true; }
    // The parameter bytes of the last attribution.
    platform::Bytes attribParameters() const { return attribParameters_; }

private:
    std::array<uint8_t, 4> pupi_;
    ApduHandler apdu_;
    bool refuseAttrib_ = false;
    platform::Bytes attribParameters_;
};

} // namespace ascsim
