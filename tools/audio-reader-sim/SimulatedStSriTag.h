#pragma once

#include "tools/audio-reader-sim/SimulatedRfCard.h"

#include <array>
#include <vector>

namespace ascsim {

// An ST SRI tag: 4-byte blocks read with 0x08 and written with 0x09.
class SimulatedStSriTag : public SimulatedRfCard {
public:
    explicit SimulatedStSriTag(std::array<uint8_t, 8> uid, int blockCount = 16);

    int kind() const override { return 5; }
    int technologyBit() const override { return 0x40; }
    platform::Bytes detectionData() const override;
    RfCardReply answer(const platform::Bytes& frame) override;

    platform::Bytes block(int number) const;
    void setBlock(int number, platform::Bytes bytes);
    // Reads answer one byte too many, as a tag out of step does.
    void answerLongReads() { longReads_ = true; }
    // Reads of blocks from this one on stay silent.
    void failReadsFrom(int number) { failFrom_ = number; }

private:
    std::array<uint8_t, 8> uid_;
    std::vector<platform::Bytes> blocks_;
    bool longReads_ = false;
    int failFrom_ = 256;
};

} // namespace ascsim
