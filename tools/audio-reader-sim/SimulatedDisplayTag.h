#pragma once

#include "platform/foundation/Bytes.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ascsim {

// One command block the tag received, with its data blocks.
struct DisplayTagCommand {
    uint8_t code = 0;
    uint8_t p1 = 0;
    uint8_t p2 = 0;
    int dataBlocks = 0;
    uint8_t sequence = 0;
    std::array<uint8_t, 8> parameters{};
    platform::Bytes data;
};

// A FeliCa card with plain block services and an e-paper display tag behind service 0x0009
// (sent as 09 00): command blocks are written there with Write Without Encryption and the status
// block (and read-memory data) read back with Read Without Encryption. Answers card frames as
// the card does: LEN, response code, IDm, then the answer.
class SimulatedDisplayTag {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 96;

    explicit SimulatedDisplayTag(std::array<uint8_t, 8> idm);

    // The card's answer to one FeliCa frame; nothing for a frame it does not take (another
    // card's IDm, an unknown command, a broken frame).
    std::optional<platform::Bytes> answer(const platform::Bytes& frame);

    const std::array<uint8_t, 8>& idm() const { return idm_; }
    // Plain services: 16 bytes a block, keyed by the service code as sent (high byte first).
    void setBlock(uint16_t service, uint8_t block, const platform::Bytes& data);
    platform::Bytes block(uint16_t service, uint8_t block) const;

    // The next `polls` status reads report busy (0xF2).
    void setBusyPolls(int polls) { busyPolls_ = polls; }
    // Every status read reports `state` (0 goes back to done/busy as the tag works).
    void setForcedState(uint8_t state) { forcedState_ = state; }
    void setBattery(uint8_t battery) { battery_ = battery; }
    // Status flags of every answer; 0, 0 is success.
    void setStatusFlags(uint8_t first, uint8_t second) { flags_ = {first, second}; }

    const std::vector<DisplayTagCommand>& commands() const { return commands_; }
    int statusReads() const { return statusReads_; }
    // Whether the pixel is black; the screen starts white.
    bool pixel(int x, int y) const;
    int blackPixels() const;
    const platform::Bytes& memory() const { return memory_; }
    std::optional<int> shownLayout() const { return shownLayout_; }
    std::optional<int> savedLayout() const { return savedLayout_; }

private:
    struct BlockList {
        uint16_t service = 0;
        std::vector<uint8_t> blocks;
        size_t dataStart = 0;
    };
    static std::optional<BlockList> parseBlockList(const platform::Bytes& data);
    platform::Bytes header(uint8_t response) const;
    platform::Bytes read(const BlockList& list);
    void write(const BlockList& list, const platform::Bytes& data);
    void runCommand(const DisplayTagCommand& command);
    void draw(const DisplayTagCommand& last);
    platform::Bytes statusBlock();

    std::array<uint8_t, 8> idm_;
    std::map<std::pair<uint16_t, uint8_t>, platform::Bytes> blocks_;
    std::vector<bool> screen_ = std::vector<bool>(kWidth * kHeight, false);
    platform::Bytes memory_ = platform::Bytes(0x10000, 0);
    platform::Bytes drawing_;
    platform::Bytes readBack_;
    std::vector<DisplayTagCommand> commands_;
    std::optional<int> shownLayout_;
    std::optional<int> savedLayout_;
    std::array<uint8_t, 2> flags_{0, 0};
    uint8_t sequence_ = 0;
    uint8_t battery_ = 0x03;
    uint8_t forcedState_ = 0;
    int busyPolls_ = 0;
    int statusReads_ = 0;
};

} // namespace ascsim
