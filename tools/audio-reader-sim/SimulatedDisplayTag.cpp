/*
 * Plays a card whose frames read and write 16-byte blocks, with a display behind one of its
 * services. A frame passes the length and IDm checks, its block list is parsed, and the service
 * code then selects plain block storage or the display. A write to the display service becomes a
 * recorded command that may change the screen, the layouts or the memory. A later read of that
 * service reports the tag's state and the last stored sequence number, followed by what the latest
 * 0xC0 command copied out of memory.
 */
#include "tools/audio-reader-sim/SimulatedDisplayTag.h"

#include <algorithm>

namespace ascsim {

namespace {

constexpr uint16_t kTagService = 0x0900;
constexpr uint8_t kRead = 0x06;
constexpr uint8_t kWrite = 0x08;
constexpr size_t kBlock = 16;

} // namespace

SimulatedDisplayTag::SimulatedDisplayTag(std::array<uint8_t, 8> idm) : idm_(idm) {}

// Every stored block is exactly 16 bytes: shorter data is padded with zeros and longer data is
// cut.
void SimulatedDisplayTag::setBlock(uint16_t service, uint8_t block, const platform::Bytes& data) {
    platform::Bytes stored(kBlock, 0);
    std::copy_n(data.begin(), std::min(data.size(), kBlock), stored.begin());
    blocks_[{service, block}] = stored;
}

// A block that was never set reads as 16 zeros, so a read of an unknown service or block still
// succeeds.
platform::Bytes SimulatedDisplayTag::block(uint16_t service, uint8_t block) const {
    auto found = blocks_.find({service, block});
    return found == blocks_.end() ? platform::Bytes(kBlock, 0) : found->second;
}

bool SimulatedDisplayTag::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
        return false;
    }
    // The screen is stored row by row, so pixel (3, 2) is element 2 * 200 + 3 = 403.
    return screen_[static_cast<size_t>(y * kWidth + x)];
}

int SimulatedDisplayTag::blackPixels() const {
    return static_cast<int>(std::count(screen_.begin(), screen_.end(), true));
}

platform::Bytes SimulatedDisplayTag::detectionData() const {
    platform::Bytes data;
    data.reserve(2 + idm_.size());
    data.push_back(0x01);
    data.push_back(0x01);
    data.insert(data.end(), idm_.begin(), idm_.end());
    return data;
}

RfCardReply SimulatedDisplayTag::answer(const platform::Bytes& frame) {
    // The size test comes first because the others index into the frame. The length byte counts
    // itself, so with an 8-byte IDm the shortest frame to get past this line has 10 bytes.
    if (frame.size() < 2 + idm_.size() || frame[0] != frame.size() ||
        !std::equal(idm_.begin(), idm_.end(), frame.begin() + 2)) {
        return cardSilent();
    }
    const platform::Bytes data(frame.begin() + 2 + static_cast<ptrdiff_t>(idm_.size()),
                               frame.end());
    const auto list = parseBlockList(data);
    if (!list || (frame[1] != kRead && frame[1] != kWrite)) {
        return cardSilent();
    }
    // The response code is the command code plus one: 0x06 is answered with 0x07 and 0x08 with
    // 0x09.
    platform::Bytes reply = header(static_cast<uint8_t>(frame[1] + 1));
    // With any status flag set the reply ends after the flags, and nothing is read, written or
    // run; a busy poll is not used up either.
    if (flags_ == std::array<uint8_t, 2>{0, 0}) {
        if (frame[1] == kRead) {
            const platform::Bytes blocks = read(*list);
            reply.push_back(static_cast<uint8_t>(list->blocks.size()));
            reply.insert(reply.end(), blocks.begin(), blocks.end());
        } else {
            write(*list, data);
        }
    }
    return cardAnswers(reply);
}

std::optional<SimulatedDisplayTag::BlockList>
SimulatedDisplayTag::parseBlockList(const platform::Bytes& data) {
    if (data.size() < 4 || data[0] != 1) {
        return std::nullopt;
    }
    BlockList list;
    list.service = static_cast<uint16_t>(data[1] << 8 | data[2]);
    const size_t count = data[3];
    // After the service count, the two service bytes and the block count come two bytes for each
    // block. Two blocks therefore put the write data at offset 8.
    list.dataStart = 4 + 2 * count;
    if (data.size() < list.dataStart) {
        return std::nullopt;
    }
    for (size_t i = 0; i < count; ++i) {
        // Only the second byte of each block entry is kept, as the block number; the first is
        // ignored.
        list.blocks.push_back(data[5 + 2 * i]);
    }
    return list;
}

platform::Bytes SimulatedDisplayTag::header(uint8_t response) const {
    platform::Bytes reply;
    reply.reserve(1 + idm_.size() + flags_.size());
    reply.push_back(response);
    reply.insert(reply.end(), idm_.begin(), idm_.end());
    reply.insert(reply.end(), flags_.begin(), flags_.end());
    return reply;
}

platform::Bytes SimulatedDisplayTag::read(const BlockList& list) {
    platform::Bytes out;
    if (list.service != kTagService) {
        for (uint8_t number : list.blocks) {
            const platform::Bytes stored = block(list.service, number);
            out.insert(out.end(), stored.begin(), stored.end());
        }
        return out;
    }
    out = statusBlock();
    platform::Bytes data = readBack_;
    // The status takes the first listed block, so three blocks return 16 status bytes and 32 bytes
    // of read-back data, cut or padded with zeros to fit. The inner minimum keeps the unsigned
    // subtraction from wrapping when the list is empty.
    data.resize((list.blocks.size() - std::min<size_t>(list.blocks.size(), 1)) * kBlock, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void SimulatedDisplayTag::write(const BlockList& list, const platform::Bytes& data) {
    platform::Bytes payload(data.begin() + static_cast<ptrdiff_t>(list.dataStart), data.end());
    // The payload is made to match the block list, so the slices below stay in range even when the
    // frame brought too few bytes.
    payload.resize(list.blocks.size() * kBlock, 0);
    if (list.service != kTagService) {
        for (size_t i = 0; i < list.blocks.size(); ++i) {
            setBlock(list.service, list.blocks[i],
                     platform::Bytes(payload.begin() + static_cast<ptrdiff_t>(i * kBlock),
                                     payload.begin() + static_cast<ptrdiff_t>((i + 1) * kBlock)));
        }
        return;
    }
    // Without a first block there is no command to decode.
    if (payload.size() < kBlock) {
        return;
    }
    DisplayTagCommand command;
    command.code = payload[0];
    command.p1 = payload[1];
    command.p2 = payload[2];
    // The high half of the byte holds the block count, so 0x20 means 2. The data itself is
    // everything after the first block, whatever this count says.
    command.dataBlocks = payload[3] >> 4;
    command.sequence = payload[4];
    std::copy_n(payload.begin() + 8, 8, command.parameters.begin());
    command.data.assign(payload.begin() + kBlock, payload.end());
    commands_.push_back(command);
    runCommand(command);
}

void SimulatedDisplayTag::runCommand(const DisplayTagCommand& command) {
    const auto& p = command.parameters;
    const size_t address = static_cast<size_t>(p[0] << 8 | p[1]);
    const size_t count = static_cast<size_t>(p[2] << 8 | p[3]);
    // The range is cut at the end of memory: address 0xFFF0 with count 0x20 ends at 0x10000, which
    // leaves 16 bytes.
    const size_t end = std::min(memory_.size(), address + count);
    switch (command.code) {
    // Returns rather than breaks, so the status keeps reporting the previous command's sequence
    // number.
    case 0xD0:
        return;
    case 0xA1:
        std::fill(screen_.begin(), screen_.end(), false);
        shownLayout_.reset();
        break;
    case 0xA0:
        // Only the number of the shown layout is recorded here; the pixels stay as they are.
        if (command.dataBlocks == 0 && p[7] == 1) {
            shownLayout_ = p[6];
        } else {
            // A bitmap may come in several parts, where p2 is the part number and p1 the last one.
            // With p1 = 3, part 1 empties the buffer, part 2 adds to it and part 3 adds and draws.
            // A single part with both at 1 does all of it at once.
            if (command.p2 == 1) {
                drawing_.clear();
            }
            drawing_.insert(drawing_.end(), command.data.begin(), command.data.end());
            if (command.p2 == command.p1) {
                draw(command);
            }
        }
        break;
    // Copies no more than the command brought: a count of 20 with 16 data bytes changes 16 bytes
    // of memory.
    case 0xB0:
        std::copy_n(command.data.begin(),
                    std::min(end - std::min(end, address), command.data.size()),
                    memory_.begin() + static_cast<ptrdiff_t>(std::min(address, memory_.size())));
        break;
    case 0xB2:
        savedLayout_ = p[0];
        break;
    case 0xC0:
        // This is a copy, so later memory writes do not change what the host reads back until the
        // next 0xC0.
        readBack_.assign(memory_.begin() + static_cast<ptrdiff_t>(std::min(address, end)),
                         memory_.begin() + static_cast<ptrdiff_t>(end));
        break;
    default:
        break;
    }
    sequence_ = command.sequence;
}

// The bitmap's rows start at column (p0 - 1) × 8 + left pad; its width is what the pads leave
// of whole bytes.
void SimulatedDisplayTag::draw(const DisplayTagCommand& last) {
    const auto& p = last.parameters;
    const int bytesPerRow = p[4];
    // A row of zero bytes would make the row count below divide by zero.
    if (bytesPerRow == 0) {
        return;
    }
    const int left = (p[0] - 1) * 8 + p[2];
    const int top = p[1] - 1;
    // Two bytes per row with pads 3 and 2 leave 16 - 5 = 11 columns. With p0 = 2 the first of them
    // is screen column 8 + 3 = 11.
    const int width = bytesPerRow * 8 - (p[2] + p[3]) % 8;
    const int rows = static_cast<int>(drawing_.size()) / bytesPerRow;
    for (int r = 0; r < rows && top + r < kHeight; ++r) {
        for (int c = 0; c < width && left + c < kWidth; ++c) {
            const uint8_t byte = drawing_[static_cast<size_t>(r * bytesPerRow + c / 8)];
            // The highest bit is the leftmost pixel. Clear bits leave the screen untouched, so a
            // new bitmap is laid over the old one until 0xA1 clears it.
            if (byte & (0x80 >> (c % 8))) {
                screen_[static_cast<size_t>((top + r) * kWidth + left + c)] = true;
            }
        }
    }
}

platform::Bytes SimulatedDisplayTag::statusBlock() {
    ++statusReads_;
    uint8_t state = 0xF0;
    // A forced state wins and uses up no busy poll. Otherwise two busy polls give 0xF2, 0xF2 and
    // then 0xF0.
    if (forcedState_ != 0) {
        state = forcedState_;
    } else if (busyPolls_ > 0) {
        --busyPolls_;
        state = 0xF2;
    }
    platform::Bytes status(kBlock, 0);
    status[3] = state;
    status[4] = sequence_;
    status[6] = battery_;
    return status;
}

} // namespace ascsim
