#pragma once

#include "platform/foundation/Bytes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Draws one barcode as a single row of dots (plus an optional 24-row text image) for printers
// that print raster only. Symbology builders turn the data into an element string and paint it
// through this base. Dot x is bit 7 - (x mod 8) of byte x / 8; 1 is black.
class ISIBBarcodeBuilder {
public:
    static constexpr int64_t kRowDots = 2048;
    static constexpr size_t kRowBytes = 260;
    static constexpr int kHriRows = 24;

    // Symbology 1 UPC-A, 2 JAN-8, 3 JAN-13, 4 Code 39, 5 ITF, 6 Code 128, 7 Code 93, 8 NW-7,
    // anything else UPC-E.
    static std::unique_ptr<ISIBBarcodeBuilder> createBarcodeImageBuilder(uint64_t symbology,
                                                                         int64_t position);

    // The row has no dots left of 0: a negative offset is taken as 0.
    explicit ISIBBarcodeBuilder(int64_t position);
    virtual ~ISIBBarcodeBuilder() = default;

    // Draws the barcode for `data` at the module widths of width mode `width` (0..8).
    virtual void createImage(const platform::Bytes& data, uint64_t width);

    // "1" a bar of `module` dots, "0" a space; other characters take no room.
    void createBarcodeImage(std::string_view elements, int32_t module);
    // "N"/"W" narrow/wide bars, "n"/"w" narrow/wide spaces; other characters take no room.
    void createBarcodeImage(std::string_view elements, int32_t wideModule, int32_t narrowModule);
    void setBarElement(int32_t dots);
    void setSpaceElement(int32_t dots);
    // One glyph per text byte, centred in equal cells under the bars; none when a cell would be
    // narrower than 12 dots.
    void createHriImage(const platform::Bytes& text);

    // Paints the module-form elements at the module width of `widthMode`, then the text image;
    // nothing at all when there are no elements (refused data).
    void drawModules(const std::optional<std::string>& elements, uint64_t widthMode,
                     const platform::Bytes& text);
    // The same for wide-and-narrow elements.
    void drawWideNarrow(const std::optional<std::string>& elements, int32_t wideModule,
                        int32_t narrowModule, const platform::Bytes& text);

    int64_t width() const { return width_; }
    const std::array<uint8_t, kRowBytes>& barcodeImage() const { return barcodeImage_; }
    // 24 rows of (width + 7) / 8 bytes, or none.
    const std::optional<platform::Bytes>& hriImage() const { return hriImage_; }
    int64_t position() const { return position_; }
    void setPosition(int64_t position) { position_ = position; }
    int64_t barcodeWidth() const { return barcodeWidth_; }
    void setBarcodeWidth(int64_t barcodeWidth) { barcodeWidth_ = barcodeWidth; }
    int64_t rotateState() const { return rotateState_; }
    void setRotateState(int64_t rotateState) { rotateState_ = rotateState; }

private:
    int64_t width_;
    std::array<uint8_t, kRowBytes> barcodeImage_{};
    std::optional<platform::Bytes> hriImage_;
    int64_t position_;
    int64_t barcodeWidth_ = 0;
    int64_t rotateState_ = 0;
};
