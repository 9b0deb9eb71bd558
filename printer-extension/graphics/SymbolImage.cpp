/*
 * Turns bytes into a QR module grid and a grid into a cairo picture, with a width check in
 * between. The encoder's square is copied into the middle of a larger white grid, so later steps
 * treat the quiet zone as ordinary modules. The width check therefore counts the margin as well.
 */
#include "printer-extension/graphics/SymbolImage.h"

#include "platform/foundation/Log.h"
#include "printer-extension/graphics/RasterRows.h"

#include <algorithm>
#include <cstring>
#include <qrencode.h>
#include <string>

namespace {

constexpr int64_t kQrQuietZone = 4;

// The zone counts twice in each direction: a 21-module code with a zone of 4 gives a 29 x 29 grid,
// all white until filled.
ModuleGrid withQuietZone(int64_t width, int64_t height, int64_t zone) {
    ModuleGrid grid;
    grid.width = width + 2 * zone;
    grid.height = height + 2 * zone;
    grid.black.assign(static_cast<size_t>(grid.width * grid.height), 0);
    return grid;
}

} // namespace

std::optional<ModuleGrid> qrCodeModules(const platform::Bytes& data, uint64_t level) {
    static constexpr QRecLevel kLevels[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q,
                                             QR_ECLEVEL_H};
    if (data.empty() || data.size() > 0xFFFF) {
        return std::nullopt;
    }
    // Version 0 lets libqrencode choose the smallest symbol that holds the data; null comes back
    // when none does.
    QRcode* code = QRcode_encodeData(static_cast<int>(data.size()), data.data(), 0,
                                     level < 4 ? kLevels[level] : QR_ECLEVEL_M);
    if (code == nullptr) {
        return std::nullopt;
    }
    int64_t side = code->width;
    ModuleGrid grid = withQuietZone(side, side, kQrQuietZone);
    for (int64_t y = 0; y < side; ++y) {
        for (int64_t x = 0; x < side; ++x) {
            // Only bit 0 of a libqrencode module byte is its colour; the other bits describe its
            // role.
            grid.black[static_cast<size_t>((y + kQrQuietZone) * grid.width + x + kQrQuietZone)] =
                code->data[y * side + x] & 1;
        }
    }
    QRcode_free(code);
    return grid;
}

bool fitsRasterRow(const ModuleGrid& grid, int64_t moduleWidth, int64_t position,
                   std::string_view symbol) {
    // A negative position counts as 0. At position 1000, 29 modules of one dot end at 1029 and are
    // refused.
    int64_t right = std::clamp<int64_t>(position, 0, raster::kMaxWidth) + grid.width * moduleWidth;
    if (right <= raster::kMaxWidth) {
        return true;
    }
    platform::log(std::string(symbol) + ": " + std::to_string(right) +
                  " dots do not fit the 1024-dot raster row; nothing appended");
    return false;
}

CairoImage renderModules(const ModuleGrid& grid, int64_t moduleWidth, int64_t moduleHeight) {
    CairoImage image = newArgbImage(grid.width * moduleWidth, grid.height * moduleHeight);
    if (!image) {
        return image;
    }
    // Pixels are written behind cairo's back, so pending drawing is flushed first and the surface
    // marked dirty afterwards.
    cairo_surface_flush(image.get());
    uint8_t* data = cairo_image_surface_get_data(image.get());
    int64_t stride = cairo_image_surface_get_stride(image.get());
    int64_t width = grid.width * moduleWidth;
    for (int64_t y = 0; y < grid.height * moduleHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int64_t x = 0; x < width; ++x) {
            row[x] = grid.isBlack(x / moduleWidth, y / moduleHeight) ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}
