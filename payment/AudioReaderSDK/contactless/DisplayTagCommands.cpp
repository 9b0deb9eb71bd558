/*
 * Drives a display tag by writing command frames to one FeliCa service and reading status and data
 * back from it. felicaSmartTagCommand builds each frame, and the drawing, layout and memory
 * functions call it, splitting long data into frames of at most kDisplayTagMaxBlocks blocks.
 * Commands carry a sequence number kept in one atomic that is shared by all slots; each successful
 * status poll overwrites it with the number the tag reports. A transfer stops at its first failing
 * frame, leaving the earlier ones sent.
 */
#include "payment/AudioReaderSDK/contactless/DisplayTagCommands.h"

#include "payment/AudioReaderSDK/contactless/FeliCaCommands.h"
#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "payment/AudioReaderSDK/contactless/RC663State.h"

#include <algorithm>
#include <atomic>

namespace payment {

namespace {

constexpr int kPollWaits = 10;
constexpr unsigned kPollInterval = 100;

// Starts at 1; a status command sends 0, every other command the next number but 0.
std::atomic<uint8_t> sequence{1};

uint8_t sequenceFor(int command) {
    if (command == kDisplayTagStatus) {
        sequence = 0;
        return 0;
    }
    uint8_t current = sequence.load();
    uint8_t next = 0;
    // A failed exchange reloads current, so next is worked out again and two threads cannot take
    // the same step. Numbers run 0xFE, 0xFF, 1: the wrap skips 0, which is kept for status
    // commands.
    do {
        next = current == 0xFF ? 1 : static_cast<uint8_t>(current + 1);
    } while (!sequence.compare_exchange_weak(current, next));
    return next;
}

// The header of a write to the display-tag service: one service, `blocks` blocks, each listed
// as block 0.
platform::Bytes serviceHeader(int blocks) {
    platform::Bytes data{0x01, kDisplayTagService >> 8, kDisplayTagService & 0xFF,
                         static_cast<uint8_t>(blocks)};
    for (int i = 0; i < blocks; ++i) {
        data.push_back(0x80);
        data.push_back(0x00);
    }
    return data;
}

int writeToTag(int slot, const platform::Bytes& data) {
    rc663::trace("FW");
    platform::Bytes answer;
    const int result = felicaRawCommand(slot, kFelicaWriteWithoutEncryption, data, &answer);
    // The link result comes first, since without an answer there are no flags to read. Callers
    // therefore see kRFOk only when both the exchange and the tag's own status flags report
    // success.
    return result == kRFOk ? felicaStatusFlags(answer) : result;
}

// One poll: the status command (sequence byte 0, the stored number kept), then block 0.
int pollStatus(int slot, DisplayTagStatusBlock& block) {
    platform::Bytes command = serviceHeader(1);
    // Built by hand rather than through felicaSmartTagCommand, because sequenceFor would reset the
    // stored number to 0 for a status command. Here it survives a poll that fails.
    const platform::Bytes commandBlock{
        kDisplayTagStatus, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    command.insert(command.end(), commandBlock.begin(), commandBlock.end());
    int result = writeToTag(slot, command);
    if (result != kRFOk) {
        return result;
    }
    int count = 1;
    platform::Bytes read;
    result = felicaRead(slot, kDisplayTagService, 0, count, &read);
    if (result != kRFOk) {
        return result;
    }
    // A short read counts as no reply; copying from it would run past its end.
    if (read.size() < block.size()) {
        return kRFTimeout;
    }
    std::copy_n(read.begin(), block.size(), block.begin());
    // Takes over the number in byte 4 of the status block, so the following command continues from
    // the tag's count: 7 here makes it send 8.
    sequence = block[4];
    return kRFOk;
}

// Fills the parameter bytes of a memory command: address, then byte count, each most significant
// byte first. Address 0x1234 with 176 bytes gives 12 34 00 B0 and four zeros.
std::array<uint8_t, 8> addressAndCount(int address, int bytes) {
    return {static_cast<uint8_t>(address >> 8 & 0xFF),
            static_cast<uint8_t>(address & 0xFF),
            static_cast<uint8_t>(bytes >> 8 & 0xFF),
            static_cast<uint8_t>(bytes & 0xFF),
            0,
            0,
            0,
            0};
}

// An offset past the end gives an empty span, as subspan must not be called with one.
// felicaSmartTagCommand then pads the whole frame with zeros.
std::span<const uint8_t> from(std::span<const uint8_t> data, size_t offset) {
    return offset < data.size() ? data.subspan(offset) : std::span<const uint8_t>{};
}

bool isDone(uint8_t state) {
    return state == kDisplayTagDone || state == kDisplayTagDoneToo;
}

} // namespace

uint8_t felicaSmartTagSequence() {
    return sequence.load();
}

int felicaSmartTagCommand(int slot, int command, int p1, int p2,
                          std::optional<std::array<uint8_t, 8>> parameters, int blocks,
                          std::span<const uint8_t> data) {
    // The limit also keeps the length byte in range: 11 blocks are 176 bytes. Refusing here,
    // before sequenceFor runs, means a rejected call uses up no sequence number.
    if (blocks < 0 || blocks > kDisplayTagMaxBlocks) {
        return kRFInvalidParameter;
    }
    // One block more than the data, because the 16-byte command block travels as the first block
    // of the same write.
    platform::Bytes frame = serviceHeader(blocks + 1);
    frame.insert(frame.end(),
                 {static_cast<uint8_t>(command), static_cast<uint8_t>(p1), static_cast<uint8_t>(p2),
                  static_cast<uint8_t>(blocks * 16), sequenceFor(command), 0, 0, 0});
    const auto params = parameters.value_or(std::array<uint8_t, 8>{});
    frame.insert(frame.end(), params.begin(), params.end());
    const size_t dataLength = static_cast<size_t>(blocks) * 16;
    // Copies what the caller gave and fills the rest with zeros: 20 bytes in 2 blocks leave 12
    // bytes of padding.
    const size_t given = std::min(dataLength, data.size());
    frame.insert(frame.end(), data.begin(), data.begin() + static_cast<ptrdiff_t>(given));
    frame.resize(frame.size() + dataLength - given, 0);
    return writeToTag(slot, frame);
}

int felicaSmartTagGetStatus(int slot, DisplayTagStatusBlock* output, bool acceptAny,
                            bool waitWhileBusy) {
    for (int waits = 0;; ++waits) {
        DisplayTagStatusBlock block{};
        const int result = pollStatus(slot, block);
        if (result != kRFOk) {
            return result;
        }
        const uint8_t state = block[3];
        const bool busy = state == kDisplayTagBusy;
        // Ten waits at most. A tag still busy at the eleventh poll falls through to the checks
        // below, where it fails with kRFCommandFailed unless acceptAny is set. A failed exchange
        // has already returned above, whatever the flags.
        if (busy && waitWhileBusy && waits < kPollWaits) {
            rc663::sleepFor(kPollInterval);
            continue;
        }
        if (isDone(state) || (busy && !waitWhileBusy) || acceptAny) {
            if (output) {
                *output = block;
            }
            return kRFOk;
        }
        return kRFCommandFailed;
    }
}

int felicaSmartTagWaitCompletion(int slot) {
    return felicaSmartTagGetStatus(slot, nullptr, false, true);
}

int felicaSmartTagReadResponse(int slot, int blocks, platform::Bytes* output) {
    if (blocks <= 0) {
        return kRFOk;
    }
    int count = blocks + 1;
    platform::Bytes read;
    const int result = felicaRead(slot, kDisplayTagService, 0, count, &read);
    if (result != kRFOk) {
        return result;
    }
    // Both the size and the block count must match before the indexing below; anything less is
    // treated as a missing reply.
    if (read.size() < static_cast<size_t>(count) * 16 || count != blocks + 1) {
        return kRFTimeout;
    }
    // Block 0 is the status block, so its byte 3 tells whether the data behind it is ready. There
    // is no waiting here: a busy tag fails the read.
    if (!isDone(read[3])) {
        return kRFCommandFailed;
    }
    if (output) {
        output->assign(read.begin() + 16, read.begin() + 16 + blocks * 16);
    }
    return kRFOk;
}

int felicaSmartTagGetBatteryStatus(int slot, int& status) {
    // Any state is accepted, since the battery byte is wanted even from a tag that is busy or
    // reports an error. On failure `status` keeps its old value.
    DisplayTagStatusBlock block{};
    const int result = felicaSmartTagGetStatus(slot, &block, true, false);
    if (result == kRFOk) {
        status = block[6];
    }
    return result;
}

int felicaSmartTagClearScreen(int slot) {
    const int result = felicaSmartTagCommand(slot, kDisplayTagClear, 1, 1, std::nullopt, 0, {});
    // A busy tag counts as success here, so it may still be working on return;
    // felicaSmartTagWaitCompletion waits for the end.
    return result == kRFOk ? felicaSmartTagGetStatus(slot, nullptr, false, false) : result;
}

int felicaSmartTagDrawImage(int slot, int x, int y, int width, int height, int drawMode, int layout,
                            std::span<const uint8_t> bitmap) {
    if (x < 0 || y < 0 || width < 1 || height < 0) {
        return kRFInvalidParameter;
    }
    const int bytesPerRow = (width + 7) / 8;
    // Unused bits between the image's right edge and the next byte boundary of the screen. With x
    // = 10 and width = 20 the edge is at 30, which leaves 2; the other values are then column 2,
    // bit offset 2 and 3 bytes per row.
    const int rightPad = (8 - (x + width) % 8) % 8;
    const std::array<uint8_t, 8> parameters{
        static_cast<uint8_t>(x / 8 + 1),   static_cast<uint8_t>(y + 1),
        static_cast<uint8_t>(x % 8),       static_cast<uint8_t>(rightPad),
        static_cast<uint8_t>(bytesPerRow), static_cast<uint8_t>(drawMode),
        static_cast<uint8_t>(layout),      3};
    // Rows are packed without gaps, and only the last block is padded. A full 200 by 96 image is
    // 2400 bytes, so 150 blocks in 14 frames, the last with 7 blocks. A height of 0 sends no frame
    // and only polls the status.
    const int dataBlocks = (bytesPerRow * height + 15) / 16;
    const int frames = (dataBlocks + kDisplayTagMaxBlocks - 1) / kDisplayTagMaxBlocks;
    size_t offset = 0;
    for (int index = 1, remaining = dataBlocks; remaining > 0; ++index) {
        const int count = std::min(kDisplayTagMaxBlocks, remaining);
        // Each frame repeats the same position parameters; the frame total and the index, counted
        // from 1, tell the pieces apart. A bitmap that ends early is filled up with zero bits.
        const int result = felicaSmartTagCommand(slot, kDisplayTagDraw, frames, index, parameters,
                                                 count, from(bitmap, offset));
        if (result != kRFOk) {
            return result;
        }
        offset += static_cast<size_t>(count) * 16;
        remaining -= count;
    }
    return felicaSmartTagGetStatus(slot, nullptr, false, false);
}

int felicaSmartTagSaveLayout(int slot, int layout) {
    // Answers as soon as the write is acknowledged, without polling the tag's status.
    return felicaSmartTagCommand(slot, kDisplayTagSaveLayout, 1, 1,
                                 std::array<uint8_t, 8>{static_cast<uint8_t>(layout)}, 0, {});
}

int felicaSmartTagDisplayLayout(int slot, int layout) {
    // A draw command without data blocks. The layout number sits in the same parameter byte that
    // felicaSmartTagDrawImage uses for it, while position and size stay 0.
    return felicaSmartTagCommand(
        slot, kDisplayTagDraw, 1, 1,
        std::array<uint8_t, 8>{0, 0, 0, 0, 0, 3, static_cast<uint8_t>(layout), 1}, 0, {});
}

int felicaSmartTagWrite(int slot, int address, std::span<const uint8_t> data) {
    const int dataBlocks = static_cast<int>((data.size() + 15) / 16);
    const int frames = (dataBlocks + kDisplayTagMaxBlocks - 1) / kDisplayTagMaxBlocks;
    size_t offset = 0;
    for (int index = 1, remaining = dataBlocks; remaining > 0; ++index) {
        const int count = std::min(kDisplayTagMaxBlocks, remaining);
        // The true byte count, without the padding of the last block. 200 bytes go out as 176 in
        // 11 blocks, then 24 in 2 blocks, the second frame addressed 176 further on.
        const int bytes =
            static_cast<int>(std::min(static_cast<size_t>(count) * 16, data.size() - offset));
        const int result =
            felicaSmartTagCommand(slot, kDisplayTagWriteMemory, frames, index,
                                  addressAndCount(address, bytes), count, from(data, offset));
        if (result != kRFOk) {
            return result;
        }
        address += bytes;
        offset += static_cast<size_t>(bytes);
        remaining -= count;
    }
    // Waits while the tag is busy, unlike the drawing functions, so success means the tag has
    // reported done. Empty data sends no frame and goes straight to this wait.
    return felicaSmartTagGetStatus(slot, nullptr, false, true);
}

int felicaSmartTagRead(int slot, int address, int length, platform::Bytes& output) {
    output.clear();
    for (int remaining = length; remaining > 0;) {
        // Asks for whole blocks, so the last request may reach up to 15 bytes past the wanted
        // range. A length of 200 reads 176 and then 32 bytes.
        const int count = std::min((remaining + 15) / 16, kDisplayTagMaxBlocks);
        const int bytes = count * 16;
        // Each piece is a complete command of its own, frame 1 of 1, and its response is fetched
        // before the next command goes out.
        int result = felicaSmartTagCommand(slot, kDisplayTagReadMemory, 1, 1,
                                           addressAndCount(address, bytes), 0, {});
        platform::Bytes chunk;
        if (result == kRFOk) {
            result = felicaSmartTagReadResponse(slot, count, &chunk);
        }
        if (result != kRFOk) {
            return result;
        }
        output.insert(output.end(), chunk.begin(), chunk.end());
        address += bytes;
        remaining -= bytes;
    }
    // Cuts off the surplus of the last block, 208 bytes to 200 in that example; a negative length
    // gives empty output. An earlier failure returns with the pieces read so far still in
    // `output`.
    output.resize(static_cast<size_t>(std::max(length, 0)));
    return kRFOk;
}

} // namespace payment
