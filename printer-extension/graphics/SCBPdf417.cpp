/*
 * Writes a PDF417 symbol in the form each command language takes. The Onyx, ESC/POS and mobile
 * forms send settings and data and leave the drawing to the printer, while the graphic form draws
 * the modules here and passes the image through SCBBitmapConverter to
 * SCBBitmap::appendOnyxGraphic. Every check comes before the first appended byte, so a refused
 * symbol leaves the commands as they were.
 */
#include "printer-extension/graphics/SCBPdf417.h"

#include "platform/foundation/Log.h"
#include "printer-extension/graphics/LengthField.h"
#include "printer-extension/graphics/Pdf417Symbol.h"
#include "printer-extension/graphics/RasterRows.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-extension/graphics/SCBEncoding.h"
#include "printer-extension/graphics/SymbolImage.h"

#include <algorithm>

using platform::Bytes;

namespace {

// The drawn symbol's preferred width over height: narrow, to suit the paper. The size rules
// below always fix the rows or the columns, and the other dimension takes as few as hold the data.
constexpr double kGraphicAspectRatio = 0.1;

// A 0 leaves that dimension automatic; symbolSize never returns 0 for both.
struct Size {
    uint8_t rows;
    uint8_t columns;
};

Size symbolSize(int64_t line, int64_t column) {
    uint8_t rows = line < 3 ? 0 : static_cast<uint8_t>(std::min<int64_t>(line, 90));
    uint8_t columns = static_cast<uint8_t>(std::clamp<int64_t>(column, 0, 30));
    if (rows == 0 && columns == 0) {
        columns = 1;
    }
    return {rows, columns};
}

// A level above 8 falls back to 0 rather than to the nearest valid level, 8.
uint8_t levelByte(uint64_t level) {
    return level <= 8 ? static_cast<uint8_t>(level) : 0x00;
}

} // namespace

// The settings come first, then the data behind its two-byte length, and last the command that
// prints the stored symbol.
void SCBPdf417::appendOnyx(Bytes& commands, const Bytes& data, int64_t line, int64_t column,
                           uint64_t level, int64_t module, int64_t aspect) {
    if (!fitsLengthField(data.size(), kWordLengthLimit, "Onyx PDF417")) {
        return;
    }
    Size size = symbolSize(line, column);
    commands.insert(commands.end(), {0x1B, 0x1D, 0x78, 0x53, 0x30, 0x01, size.rows, size.columns});
    commands.insert(commands.end(), {0x1B, 0x1D, 0x78, 0x53, 0x31, levelByte(level)});
    commands.insert(commands.end(), {0x1B, 0x1D, 0x78, 0x53, 0x32,
                                     static_cast<uint8_t>(std::clamp<int64_t>(module, 2, 8))});
    commands.insert(commands.end(), {0x1B, 0x1D, 0x78, 0x53, 0x33,
                                     static_cast<uint8_t>(std::clamp<int64_t>(aspect, 2, 8))});
    commands.insert(commands.end(), {0x1B, 0x1D, 0x78, 0x44});
    SCBEncoding::appendLowHigh(commands, static_cast<int64_t>(data.size()));
    commands.insert(commands.end(), data.begin(), data.end());
    commands.insert(commands.end(), {0x1B, 0x1D, 0x78, 0x50});
}

void SCBPdf417::appendEscPos(Bytes& commands, const Bytes& data, int64_t line, int64_t column,
                             uint64_t level, int64_t module, int64_t aspect) {
    // The length field also covers the three bytes 0x30 0x50 0x30 ahead of the data, so they count
    // toward the limit: 100 data bytes are sent as length 103.
    if (!fitsLengthField(data.size() + 3, kWordLengthLimit, "ESC/POS PDF417")) {
        return;
    }
    Size size = symbolSize(line, column);
    // Each of these settings is a command of fixed length 3: the symbol type 0x30, the function
    // and its value.
    auto function = [&](uint8_t fn, uint8_t value) {
        commands.insert(commands.end(), {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, fn, value});
    };
    // Columns go before rows here, the reverse of the Onyx command.
    function(0x41, size.columns);
    function(0x42, size.rows);
    function(0x43, static_cast<uint8_t>(std::clamp<int64_t>(module, 2, 8)));
    function(0x44, static_cast<uint8_t>(std::clamp<int64_t>(aspect, 2, 8)));
    // Four bytes follow the length here, and levels 0 to 8 travel as ASCII digits: level 5 is sent
    // as 0x35, where the Onyx form sends 0x05.
    commands.insert(commands.end(), {0x1D, 0x28, 0x6B, 0x04, 0x00, 0x30, 0x45, 0x30,
                                     static_cast<uint8_t>(level <= 8 ? '0' + level : 0x00)});
    commands.insert(commands.end(), {0x1D, 0x28, 0x6B});
    SCBEncoding::appendLowHigh(commands, static_cast<int64_t>(data.size()) + 3);
    commands.insert(commands.end(), {0x30, 0x50, 0x30});
    commands.insert(commands.end(), data.begin(), data.end());
    commands.insert(commands.end(), {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x51, 0x30});
}

// No row count is sent, so symbolSize is not used: columns start at 1 instead of automatic 0, and
// aspect stops at 5 instead of 8.
void SCBPdf417::appendEscPosMobile(Bytes& commands, const Bytes& data, int64_t /*line*/,
                                   int64_t column, uint64_t level, int64_t module, int64_t aspect) {
    if (!fitsLengthField(data.size(), kWordLengthLimit, "ESC/POS mobile PDF417")) {
        return;
    }
    commands.insert(commands.end(), {0x1D, 0x5A, 0x00});
    commands.insert(commands.end(),
                    {0x1D, 0x77, static_cast<uint8_t>(std::clamp<int64_t>(module, 2, 8))});
    commands.insert(commands.end(),
                    {0x1B, 0x5A, static_cast<uint8_t>(std::clamp<int64_t>(column, 1, 30)),
                     levelByte(level), static_cast<uint8_t>(std::clamp<int64_t>(aspect, 2, 5))});
    SCBEncoding::appendLowHigh(commands, static_cast<int64_t>(data.size()));
    commands.insert(commands.end(), data.begin(), data.end());
    commands.push_back(0x0A);
}

void SCBPdf417::appendOnyxGraphic(Bytes& commands, const Bytes& data, int64_t line, int64_t column,
                                  uint64_t level, int64_t module, int64_t aspect,
                                  int64_t position) {
    Size size = symbolSize(line, column);
    // A level above 8 is passed on as -1 here, not as the 0 that levelByte gives the printer
    // commands.
    Pdf417Request request{
        {size.rows, size.columns}, level <= 8 ? static_cast<int>(level) : -1, kGraphicAspectRatio};
    platform::Result<ModuleGrid> grid = pdf417Symbol(data, request);
    if (!grid) {
        platform::log("raster PDF417: " + grid.error().description + "; nothing appended");
        return;
    }
    int64_t moduleWidth = std::clamp<int64_t>(module, 2, 8);
    // The raster path cuts whatever passes the right edge, which would leave a symbol without its
    // end, so one that is too wide is refused before it is drawn.
    if (!fitsRasterRow(*grid, moduleWidth, position, "raster PDF417")) {
        return;
    }
    // Module 3 with aspect 4 makes each module 3 dots wide and 12 high.
    CairoImage image =
        renderModules(*grid, moduleWidth, moduleWidth * std::clamp<int64_t>(aspect, 2, 8));
    // Width -1 and rotation 0 keep the image at its drawn size, and dithering stays off, so module
    // edges remain on whole dots.
    SCBBitmapConverter converter(image.get(), false, -1, true, 0);
    SCBBitmap::appendOnyxGraphic(commands, converter, position, true);
}

// Appends nothing for this printer type, and logs nothing either.
void SCBPdf417::appendOnyxDotImpact(Bytes&, const Bytes&, int64_t, int64_t, uint64_t, int64_t,
                                    int64_t) {}
