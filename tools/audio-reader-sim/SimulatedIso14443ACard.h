#pragma once

#include "tools/audio-reader-sim/SimulatedIsoDep.h"

#include <array>
#include <map>

namespace ascsim {

// An ISO 14443 A card: Mifare Classic (16-byte blocks, keys A and B), Ultralight (4-byte pages,
// a read returns four of them) or an ISO 14443-4 card (ATS and APDUs).
class SimulatedIso14443ACard : public SimulatedRfCard {
public:
    struct Setup {
        uint8_t atqa1 = 0x00;
        uint8_t atqa2 = 0x04;
        uint8_t sak = 0x08;
        platform::Bytes uid{0x04, 0x11, 0x22, 0x33};
        // Ultralight pages; 0 for a card of 16-byte blocks.
        int pages = 0;
        std::array<uint8_t, 6> keyA{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::array<uint8_t, 6> keyB{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        platform::Bytes ats{0x05, 0x78, 0x80, 0x70, 0x02};
        ApduHandler apdu;
    };

    explicit SimulatedIso14443ACard(Setup setup);

    int kind() const override { return 1; }
    int technologyBit() const override { return 0x01; }
    platform::Bytes detectionData() const override;
    RfCardReply answer(const platform::Bytes& frame) override;

    // A 16-byte block of a Classic card, or a 4-byte page of an Ultralight.
    platform::Bytes memory(int address) const;
    void setMemory(int address, platform::Bytes bytes);
    // A failing command of the card answers nothing from now on until this is cleared.
    void setSilent(bool silent) { silent_ = silent; }

protected:
    const Setup& setup() const { return setup_; }

private:
    RfCardReply read(int address) const;
    RfCardReply authenticate(const platform::Bytes& frame) const;

    Setup setup_;
    std::map<int, platform::Bytes> memory_;
    bool silent_ = false;
};

} // namespace ascsim
