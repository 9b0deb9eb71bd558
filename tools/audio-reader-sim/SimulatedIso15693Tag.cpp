/*
 * Answers only addressed frames that carry the tag's own UID, then strips the header and picks the
 * action by the command byte. Blocks, locks and identifiers persist between frames, so a write, a
 * lock or a changed identifier shows in later answers. Refusals are silence, not an error code.
 */
#include "tools/audio-reader-sim/SimulatedIso15693Tag.h"

#include <algorithm>

namespace ascsim {

namespace {

constexpr uint8_t kAddressed = 0x20;
constexpr uint8_t kOption = 0x40;
constexpr size_t kHeader = 10; // flags, command, UID

} // namespace

// The blocks are sized from the stored setup because the parameter has been moved from by then, so
// setup_ must stay declared before blocks_.
SimulatedIso15693Tag::SimulatedIso15693Tag(Setup setup)
    : setup_(std::move(setup)), blocks_(static_cast<size_t>(setup_.blockCount),
                                        platform::Bytes(static_cast<size_t>(setup_.blockSize), 0)) {
}

platform::Bytes SimulatedIso15693Tag::detectionData() const {
    platform::Bytes data{0x00, setup_.dsfid};
    data.resize(2 + setup_.uid.size());
    std::copy(setup_.uid.begin(), setup_.uid.end(), data.begin() + 2);
    return data;
}

// An unknown number throws std::out_of_range; a negative one does too, as it turns into a huge
// index.
platform::Bytes SimulatedIso15693Tag::block(int number) const {
    return blocks_.at(static_cast<size_t>(number));
}

void SimulatedIso15693Tag::setBlock(int number, platform::Bytes bytes) {
    blocks_.at(static_cast<size_t>(number)) = std::move(bytes);
}

RfCardReply SimulatedIso15693Tag::answer(const platform::Bytes& frame) {
    if (frame.size() < kHeader || (frame[0] & kAddressed) == 0 ||
        !std::equal(setup_.uid.begin(), setup_.uid.end(), frame.begin() + 2)) {
        return cardSilent();
    }
    platform::Bytes parameters(frame.begin() + kHeader, frame.end());
    // The emptiness test must come first, since the block number is the first parameter byte.
    auto blockInRange = [this, &parameters] {
        return !parameters.empty() && parameters[0] < blocks_.size();
    };
    switch (frame[1]) {
    case 0x2B:
        return systemInformation();
    case 0x20:
        if (!blockInRange() || failingReads_.count(parameters[0]) != 0) {
            return cardSilent();
        }
        {
            platform::Bytes answer{0x00};
            const auto& bytes = blocks_[parameters[0]];
            answer.resize(1 + bytes.size());
            std::copy(bytes.begin(), bytes.end(), answer.begin() + 1);
            return cardAnswers(answer);
        }
    case 0x21:
        // The range is checked here because write indexes the blocks without a check of its own.
        return blockInRange() ? write(frame[0], parameters) : cardSilent();
    case 0x22:
        if (!blockInRange()) {
            return cardSilent();
        }
        lockedBlocks_.insert(parameters[0]);
        return cardAnswers({0x00});
    case 0x27:
    case 0x29:
        // Exactly one byte is taken as the new value. A changed DSFID also shows in the detection
        // data from then on.
        if (parameters.size() != 1) {
            return cardSilent();
        }
        (frame[1] == 0x27 ? setup_.afi : setup_.dsfid) = parameters[0];
        return cardAnswers({0x00});
    case 0x28:
    case 0x2A:
        return cardAnswers({0x00});
    case 0x2C:
        return securityStatus(parameters);
    default:
        return cardSilent();
    }
}

RfCardReply SimulatedIso15693Tag::systemInformation() const {
    // The flags byte tells the host which fields follow, so each field is added only when its bit
    // is set, in this fixed order.
    platform::Bytes answer{0x00, setup_.informationFlags};
    answer.insert(answer.end(), setup_.uid.begin(), setup_.uid.end());
    if (setup_.informationFlags & 0x01) {
        answer.push_back(setup_.dsfid);
    }
    if (setup_.informationFlags & 0x02) {
        answer.push_back(setup_.afi);
    }
    if (setup_.informationFlags & 0x04) {
        // Both values are sent less one: 28 blocks of 4 bytes go out as 0x1B and 0x03. The size
        // has only five bits.
        answer.push_back(static_cast<uint8_t>(setup_.blockCount - 1));
        answer.push_back(static_cast<uint8_t>((setup_.blockSize - 1) & 0x1F));
    }
    if (setup_.informationFlags & 0x08) {
        answer.push_back(0x01);
    }
    return cardAnswers(answer);
}

RfCardReply SimulatedIso15693Tag::write(uint8_t flags, const platform::Bytes& parameters) {
    bool option = (flags & kOption) != 0;
    // The parameters are the block number and one whole block, so 5 bytes for 4-byte blocks. A
    // locked block, or a missing option flag where the setup demands it, leaves the memory
    // unchanged.
    if (parameters.size() != 1 + static_cast<size_t>(setup_.blockSize) ||
        (setup_.writesNeedOption && !option) || lockedBlocks_.count(parameters[0]) != 0) {
        return cardSilent();
    }
    blocks_[parameters[0]].assign(parameters.begin() + 1, parameters.end());
    // The block is already stored at this point, so silence here does not mean that the write
    // failed.
    return option && setup_.silentOptionWrites ? cardSilent() : cardAnswers({0x00});
}

RfCardReply SimulatedIso15693Tag::securityStatus(const platform::Bytes& parameters) const {
    if (parameters.size() != 2) {
        return cardSilent();
    }
    platform::Bytes answer{0x00};
    // The second parameter is the number of blocks less one: 2 and 3 ask for blocks 2 to 5 and get
    // four bytes. The int counter can pass 255 without wrapping, and blocks beyond the tag's end
    // report as unlocked.
    for (int block = parameters[0]; block <= parameters[0] + parameters[1]; ++block) {
        answer.push_back(lockedBlocks_.count(block) != 0 ? 0x01 : 0x00);
    }
    return cardAnswers(answer);
}

} // namespace ascsim
