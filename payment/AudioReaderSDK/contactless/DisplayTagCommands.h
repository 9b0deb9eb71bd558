#pragma once

#include "platform/foundation/Bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace payment {

// The display tag's screen.
inline constexpr int kDisplayTagWidth = 200;
inline constexpr int kDisplayTagHeight = 96;
// The FeliCa service behind which the tag's command interpreter sits.
inline constexpr int kDisplayTagService = 0x0900;
// Data blocks one command carries at most.
inline constexpr int kDisplayTagMaxBlocks = 11;

// Display-tag command codes.
inline constexpr int kDisplayTagDraw = 0xA0;
inline constexpr int kDisplayTagClear = 0xA1;
inline constexpr int kDisplayTagWriteMemory = 0xB0;
inline constexpr int kDisplayTagSaveLayout = 0xB2;
inline constexpr int kDisplayTagReadMemory = 0xC0;
inline constexpr int kDisplayTagStatus = 0xD0;

// States in byte 3 of the tag's status block.
inline constexpr uint8_t kDisplayTagDone = 0xF0;
inline constexpr uint8_t kDisplayTagDoneToo = 0xF1;
inline constexpr uint8_t kDisplayTagBusy = 0xF2;

using DisplayTagStatusBlock = std::array<uint8_t, 16>;

// The sequence number the next command other than a status one carries, without using it.
uint8_t felicaSmartTagSequence();

// Writes one display-tag command: `parameters` (8 bytes, zeros when not given) in the command
// block and `blocks` data blocks of 16 bytes from `data` (zeros past its end). More than 11
// blocks refuse with -9.
int felicaSmartTagCommand(int slot, int command, int p1, int p2,
                          std::optional<std::array<uint8_t, 8>> parameters, int blocks,
                          std::span<const uint8_t> data);

// Polls the tag's status: done (0xF0, 0xF1), or busy when `waitWhileBusy` is clear, answers 0
// and fills `output`; a busy tag is polled again every 100 ms, 11 polls at most, when
// `waitWhileBusy` is set. Any other state answers 0 with `acceptAny` (the block still filled),
// else -20.
int felicaSmartTagGetStatus(int slot, DisplayTagStatusBlock* output, bool acceptAny,
                            bool waitWhileBusy);
int felicaSmartTagWaitCompletion(int slot);
// Reads the status block and `blocks` blocks after it into `output` (16 × `blocks` bytes).
int felicaSmartTagReadResponse(int slot, int blocks, platform::Bytes* output);
int felicaSmartTagGetBatteryStatus(int slot, int& status);
int felicaSmartTagClearScreen(int slot);
// `bitmap`: rows of (width + 7) / 8 bytes, one bit a pixel, most significant first, set = black.
int felicaSmartTagDrawImage(int slot, int x, int y, int width, int height, int drawMode, int layout,
                            std::span<const uint8_t> bitmap);
int felicaSmartTagSaveLayout(int slot, int layout);
int felicaSmartTagDisplayLayout(int slot, int layout);
int felicaSmartTagWrite(int slot, int address, std::span<const uint8_t> data);
// Reads `length` bytes of tag memory from `address`; `output` receives them exactly.
int felicaSmartTagRead(int slot, int address, int length, platform::Bytes& output);

} // namespace payment
