/*
 * Plays a tag whose memory is a row of four-byte blocks. A frame is a command byte, a block number
 * and, for a write, the new bytes; whatever fits neither form is met with silence.
 */
#include "tools/audio-reader-sim/SimulatedStSriTag.h"

namespace ascsim {

SimulatedStSriTag::SimulatedStSriTag(std::array<uint8_t, 8> uid, int blockCount)
    : uid_(uid), blocks_(static_cast<size_t>(blockCount), platform::Bytes(4, 0)) {}

platform::Bytes SimulatedStSriTag::detectionData() const {
    return {uid_.begin(), uid_.end()};
}

platform::Bytes SimulatedStSriTag::block(int number) const {
    return blocks_.at(static_cast<size_t>(number));
}

void SimulatedStSriTag::setBlock(int number, platform::Bytes bytes) {
    blocks_.at(static_cast<size_t>(number)) = std::move(bytes);
}

RfCardReply SimulatedStSriTag::answer(const platform::Bytes& frame) {
    // The number is checked before the lookup: with 16 blocks, 0x0F is the last that gets past
    // here.
    if (frame.size() < 2 || frame[1] >= blocks_.size()) {
        return cardSilent();
    }
    auto& stored = blocks_[frame[1]];
    if (frame[0] == 0x08 && frame.size() == 2 && frame[1] < failFrom_) {
        // The extra byte goes on a copy, so the stored block keeps its length.
        auto bytes = stored;
        if (longReads_) {
            bytes.push_back(0x00);
        }
        return cardAnswers(bytes);
    }
    if (frame[0] == 0x09 && frame.size() == 6) {
        stored.assign(frame.begin() + 2, frame.end());
        return cardAnswers();
    }
    return cardSilent();
}

} // namespace ascsim
