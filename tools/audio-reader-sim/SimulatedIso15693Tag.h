#pragma once

#include "tools/audio-reader-sim/SimulatedRfCard.h"

#include <set>
#include <vector>

namespace ascsim {

// An ISO 15693 vicinity tag in addressed mode: system information, single-block reads and
// writes, locks, AFI, DSFID and block security status.
class SimulatedIso15693Tag : public SimulatedRfCard {
public:
    struct Setup {
        // As sent, least significant byte first; the last byte is 0xE0.
        platform::Bytes uid{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xE0};
        uint8_t dsfid = 0x11;
        uint8_t afi = 0x22;
        uint8_t informationFlags = 0x07;
        int blockCount = 28;
        int blockSize = 4;
        // Writes are answered only when they carry the Option flag.
        bool writesNeedOption = false;
        // Writes with the Option flag take place without an answer.
        bool silentOptionWrites = false;
    };

    explicit SimulatedIso15693Tag(Setup setup);

    int kind() const override { return 3; }
    int technologyBit() const override { return 0x20; }
    platform::Bytes detectionData() const override;
    RfCardReply answer(const platform::Bytes& frame) override;

    platform::Bytes block(int number) const;
    void setBlock(int number, platform::Bytes bytes);
    // Reads of this block stay silent.
    void failReadsOf(int number) { failingReads_.insert(number); }
    uint8_t afi() const { return setup_.afi; }
    uint8_t dsfid() const { return setup_.dsfid; }

private:
    RfCardReply systemInformation() const;
    RfCardReply write(uint8_t flags, const platform::Bytes& parameters);
    RfCardReply securityStatus(const platform::Bytes& parameters) const;

    Setup setup_;
    std::vector<platform::Bytes> blocks_;
    std::set<int> lockedBlocks_;
    std::set<int> failingReads_;
};

} // namespace ascsim
