#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace printersim {

// One command found at the start of the bytes a printer received.
struct Command {
    enum Kind {
        Other,
        StatusPrompt,        // NUL
        Etb,                 // ETB
        ClearEtb,            // ESC RS E n
        OnyxStatusRequest,   // ESC ACK SOH
        CheckedBlockMark,    // ESC * r B, which also leaves raster graphics mode
        RasterGraphicsStart, // ESC * r A: from here "b n n" lines are raster rows
        JobControl,          // ESC GS ETX n 0 0
        FirmwareQuery,       // ESC # * LF NUL, GS I n, or ESC GS on a portable printer
        DipSwitchQuery,      // ESC # , c LF NUL
        PortableStatus,      // DLE EOT n; ESC v (value 76h) on a portable printer
        PortableBlock,       // ESC FS NAK n 0 0
        RasterRows,          // a raster band, its rows decoded into `rows`
        Feed,                // ESC I n, ESC J n, ESC * r Y n NUL
        Position,            // ESC GS A n n, ESC $ n n
        DisplayQuery,        // ESC RS B A: is a customer display attached?
        PassThrough,         // ESC GS B p nL nH and n bytes for a peripheral
        BarcodeReader,       // ESC GS B 1/2/3: reader status, reader data, reader notice
    };
    Kind kind = Other;
    size_t length = 0;
    int value = 0;
    // Raster bands: bytes per row and the rows one after the other. Bands of dot columns and
    // line bands print where the paper is and leave it there; the feed after them moves it.
    int bytesPerRow = 0;
    std::vector<uint8_t> rows;
    bool advances = true;
};

enum class Decode { Complete, Incomplete };

// Decodes the command at the start of `bytes`. On a portable printer ESC GS alone asks for the
// firmware; in raster graphics mode "b" starts a raster row.
Decode decodeCommand(const uint8_t* bytes, size_t length, bool portable, Command& command,
                     bool rasterGraphics = false);

} // namespace printersim
