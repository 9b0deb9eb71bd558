/*
 * Writes a QR code in the form each command language takes. Three of the forms translate model,
 * level and cell into the printer's own codes and send them with the data, so the printer builds
 * the symbol; the graphic form builds it here and prints it as a picture through
 * SCBBitmap::appendOnyxGraphic. Sizes are checked before anything is appended, so a refusal never
 * leaves half a command behind.
 */
#include "printer-extension/graphics/SCBQrCode.h"

#include "printer-extension/graphics/LengthField.h"
#include "printer-extension/graphics/RasterRows.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-extension/graphics/SCBEncoding.h"
#include "printer-extension/graphics/SymbolImage.h"

#include <algorithm>
#include <array>

using platform::Bytes;

namespace {

// Used by the printer commands and the drawn form alike, so a cell of 1 becomes 2 dots and a cell
// of 20 becomes 8 in both.
uint8_t cellByte(int64_t cell) {
    return SCBEncoding::clampToByte(cell, 2, 8);
}

} // namespace

// Model, level and cell must reach the printer before the data, and the closing 0x50 command
// prints what was stored. The tables turn the caller's index into the command's code: model 1 is
// sent as 0x02.
void SCBQrCode::appendOnyx(Bytes& commands, const Bytes& data, uint64_t model, uint64_t level,
                           int64_t cell) {
    static constexpr std::array<uint8_t, 2> kModels = {0x01, 0x02};
    static constexpr std::array<uint8_t, 4> kLevels = {0x00, 0x01, 0x02, 0x03};
    if (!fitsLengthField(data.size(), kWordLengthLimit, "Onyx QR code")) {
        return;
    }
    commands.insert(commands.end(),
                    {0x1B, 0x1D, 0x79, 0x53, 0x30, SCBEncoding::lookUp(kModels, model)});
    commands.insert(commands.end(),
                    {0x1B, 0x1D, 0x79, 0x53, 0x31, SCBEncoding::lookUp(kLevels, level)});
    commands.insert(commands.end(), {0x1B, 0x1D, 0x79, 0x53, 0x32, cellByte(cell)});
    commands.insert(commands.end(), {0x1B, 0x1D, 0x79, 0x44, 0x31, 0x00});
    SCBEncoding::appendLowHigh(commands, static_cast<int64_t>(data.size()));
    commands.insert(commands.end(), data.begin(), data.end());
    commands.insert(commands.end(), {0x1B, 0x1D, 0x79, 0x50});
}

void SCBQrCode::appendEscPos(Bytes& commands, const Bytes& data, uint64_t model, uint64_t level,
                             int64_t cell) {
    // The same indexes as in the Onyx form, but the codes are ASCII digits: model 1 is sent as
    // 0x32, level 3 as 0x33.
    static constexpr std::array<uint8_t, 2> kModels = {0x31, 0x32};
    static constexpr std::array<uint8_t, 4> kLevels = {0x30, 0x31, 0x32, 0x33};
    // The three bytes 0x31 0x50 0x30 ahead of the data are part of the counted length, here and in
    // the length field below.
    if (!fitsLengthField(data.size() + 3, kWordLengthLimit, "ESC/POS QR code")) {
        return;
    }
    // The model command carries a trailing zero byte, so its length is 4 where the level and cell
    // commands have 3.
    commands.insert(commands.end(), {0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41,
                                     SCBEncoding::lookUp(kModels, model), 0x00});
    commands.insert(commands.end(), {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45,
                                     SCBEncoding::lookUp(kLevels, level)});
    commands.insert(commands.end(), {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, cellByte(cell)});
    commands.insert(commands.end(), {0x1D, 0x28, 0x6B});
    SCBEncoding::appendLowHigh(commands, static_cast<int64_t>(data.size()) + 3);
    commands.insert(commands.end(), {0x31, 0x50, 0x30});
    commands.insert(commands.end(), data.begin(), data.end());
    commands.insert(commands.end(), {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
}

void SCBQrCode::appendEscPosMobile(Bytes& commands, const Bytes& data, uint64_t /*model*/,
                                   uint64_t level, int64_t cell) {
    // Here the level codes are the ASCII letters L, M, Q and H, so level 2 is sent as 0x51. The
    // model is not sent.
    static constexpr std::array<uint8_t, 4> kLevels = {0x4C, 0x4D, 0x51, 0x48};
    if (!fitsLengthField(data.size(), kWordLengthLimit, "ESC/POS mobile QR code")) {
        return;
    }
    commands.insert(commands.end(), {0x1D, 0x5A, 0x02});
    commands.insert(commands.end(),
                    {0x1B, 0x5A, 0x00, SCBEncoding::lookUp(kLevels, level), cellByte(cell)});
    SCBEncoding::appendLowHigh(commands, static_cast<int64_t>(data.size()));
    commands.insert(commands.end(), data.begin(), data.end());
    commands.push_back(0x0A);
}

// The model is ignored, and the method returns with nothing appended when no grid can be built or
// the drawn symbol would not fit the row at this position.
void SCBQrCode::appendOnyxGraphic(Bytes& commands, const Bytes& data, uint64_t /*model*/,
                                  uint64_t level, int64_t cell, int64_t position) {
    std::optional<ModuleGrid> grid = qrCodeModules(data, level);
    if (!grid) {
        return;
    }
    // One clamped value serves both the width check and the drawing, so the symbol that was
    // checked is the one printed.
    int64_t dots = cellByte(cell);
    if (!fitsRasterRow(*grid, dots, position, "raster QR code")) {
        return;
    }
    // Equal width and height keep the modules square.
    CairoImage image = renderModules(*grid, dots, dots);
    // No scaling, turning or dithering: any of them could blur the module edges or change their
    // size.
    SCBBitmapConverter converter(image.get(), false, -1, true, 0);
    SCBBitmap::appendOnyxGraphic(commands, converter, position, true);
}

// Appends nothing for this printer type.
void SCBQrCode::appendOnyxDotImpact(Bytes&, const Bytes&, uint64_t, uint64_t, int64_t) {}
