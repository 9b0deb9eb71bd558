/*
 * Records a firmware update as it arrives, so that it can be compared with what was sent. A header
 * opens the update and must precede the blocks; each block starts with a four-byte offset. The end
 * command just counts and does not check that a header or blocks came.
 */
#include "tools/audio-reader-sim/AudioReaderFirmware.h"

#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"

namespace ascsim {

namespace {

enum : uint8_t {
    UpdateHeader = 0x05,
    UpdateBlock = 0x06,
    UpdateEnd = 0x07,
};

constexpr size_t offsetSize = 4;

Answer block(FirmwareContents& f, const platform::Bytes& data) {
    if (!f.header || data.size() < offsetSize) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    // The number of blocks kept serves as the index of the next one. The knob is cleared before
    // refusing, so the same block sent again is taken.
    if (f.refusedBlock == f.blocks.size()) {
        f.refusedBlock.reset();
        return refused(f.refusalStatus);
    }
    // Big-endian: 00 01 02 00 gives offset 0x10200.
    const uint32_t offset = static_cast<uint32_t>(data[0]) << 24 |
                            static_cast<uint32_t>(data[1]) << 16 |
                            static_cast<uint32_t>(data[2]) << 8 | data[3];
    f.blocks.push_back({offset, platform::Bytes(data.begin() + offsetSize, data.end())});
    return ok();
}

} // namespace

std::optional<Answer> answerFirmware(AudioReaderContents& contents,
                                     const ReceivedCommand& command) {
    if (command.type != kTypeSystem) {
        return std::nullopt;
    }
    FirmwareContents& f = contents.firmware;
    switch (command.subCommand) {
    case UpdateHeader:
        f.header = command.data;
        // A new header drops the earlier blocks, which restarts the index at 0; the count of ends
        // is kept.
        f.blocks.clear();
        return ok();
    case UpdateBlock:
        return block(f, command.data);
    case UpdateEnd:
        ++f.ends;
        return ok();
    default:
        return std::nullopt;
    }
}

} // namespace ascsim
