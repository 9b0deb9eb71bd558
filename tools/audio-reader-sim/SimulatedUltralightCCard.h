#pragma once

#include "tools/audio-reader-sim/SimulatedIso14443ACard.h"

#include <array>

namespace ascsim {

// A Mifare Ultralight C: 48 pages, its Triple-DES key in pages 0x2C to 0x2F (each half with
// its bytes reversed), and the mutual authentication 0x1A / 0xAF in which the card checks the
// host's answer before it proves that it holds the key itself.
class SimulatedUltralightCCard : public SimulatedIso14443ACard {
public:
    explicit SimulatedUltralightCCard(std::array<uint8_t, 16> key);

    RfCardReply answer(const platform::Bytes& frame) override;

    std::array<uint8_t, 16> key() const { return key_; }
    bool authenticated() const { return authenticated_; }

private:
    RfCardReply challenge();
    RfCardReply verify(const platform::Bytes& frame);
    void storeKeyPage(int page, const platform::Bytes& bytes);

    std::array<uint8_t, 16> key_;
    std::array<uint8_t, 8> rndB_{};
    bool challenged_ = false;
    bool authenticated_ = false;
};

} // namespace ascsim
