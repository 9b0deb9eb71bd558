#include "printer-extension/graphics/SymbolImage.h"

#include "platform/foundation/Log.h"
#include "printer-extension/graphics/RasterRows.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <algorithm>
#include <cstring>
#include <qrencode.h>
#include <string>

namespace {

constexpr int64_t kQrQuietZone = 4;
constexpr int64_t kPdf417QuietZone = 2;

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
    QRcode* code = QRcode_encodeData(static_cast<int>(data.size()), data.data(), 0,
                                     level < 4 ? kLevels[level] : QR_ECLEVEL_M);
    if (code == nullptr) {
        return std::nullopt;
    }
    int64_t side = code->width;
    ModuleGrid grid = withQuietZone(side, side, kQrQuietZone);
    for (int64_t y = 0; y < side; ++y) {
        for (int64_t x = 0; x < side; ++x) {
            grid.black[static_cast<size_t>((y + kQrQuietZone) * grid.width + x + kQrQuietZone)] =
                code->data[y * side + x] & 1;
        }
    }
    QRcode_free(code);
    return grid;
}

std::optional<ModuleGrid> pdf417Modules(const platform::Bytes& data, uint64_t level) {
    if (data.empty()) {
        return std::nullopt;
    }
    std::wstring latin1(data.begin(), data.end());
    try {
        ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::PDF417)
                                      .setEncoding(ZXing::CharacterSet::ISO8859_1)
                                      .setEccLevel(level <= 8 ? static_cast<int>(level) : -1)
                                      .setMargin(0)
                                      .encode(latin1, 0, 0);
        // The writer draws each symbol row several pixels high; one grid row per symbol row.
        int64_t rowHeight = 1;
        auto sameRow = [&](int64_t a, int64_t b) {
            for (int64_t x = 0; x < matrix.width(); ++x) {
                if (matrix.get(static_cast<int>(x), static_cast<int>(a)) !=
                    matrix.get(static_cast<int>(x), static_cast<int>(b))) {
                    return false;
                }
            }
            return true;
        };
        while (rowHeight < matrix.height() && sameRow(0, rowHeight)) {
            ++rowHeight;
        }
        int64_t rows = matrix.height() / rowHeight;
        ModuleGrid grid = withQuietZone(matrix.width(), rows, kPdf417QuietZone);
        for (int64_t y = 0; y < rows; ++y) {
            for (int64_t x = 0; x < matrix.width(); ++x) {
                grid.black[static_cast<size_t>((y + kPdf417QuietZone) * grid.width + x +
                                               kPdf417QuietZone)] =
                    matrix.get(static_cast<int>(x), static_cast<int>(y * rowHeight)) ? 1 : 0;
            }
        }
        return grid;
    } catch (...) {
        return std::nullopt;
    }
}

bool fitsRasterRow(const ModuleGrid& grid, int64_t moduleWidth, int64_t position,
                   std::string_view symbol) {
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
