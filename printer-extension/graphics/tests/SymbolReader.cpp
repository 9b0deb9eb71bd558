/*
 * Turns decoded printer dots into a greyscale image with a white border and lets ZXing look for
 * symbols in it. Raster commands go through rasterdecoder first, then through `read`.
 */
#include "printer-extension/graphics/tests/SymbolReader.h"

#include <gtest/gtest.h>

using platform::Bytes;

namespace symbolreader {

namespace {

// White pixels added on each side; barcode readers need a quiet zone to find where a symbol begins
// and ends.
constexpr int64_t kMargin = 40;

} // namespace

std::vector<ZXing::Result> read(const rasterdecoder::Picture& picture,
                                ZXing::BarcodeFormats formats) {
    int64_t width = picture.width() + 2 * kMargin;
    int64_t height = static_cast<int64_t>(picture.rows.size()) + 2 * kMargin;
    // Starts out white, so just the black dots need writing, each moved right and down by the
    // margin.
    std::vector<uint8_t> luminance(static_cast<size_t>(width * height), 0xFF);
    for (int64_t y = 0; y < static_cast<int64_t>(picture.rows.size()); ++y) {
        for (int64_t x = 0; x < picture.width(); ++x) {
            if (picture.black(x, y)) {
                luminance[static_cast<size_t>((y + kMargin) * width + x + kMargin)] = 0;
            }
        }
    }
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    // Keeps the Codabar start and stop letters in the text, so A40156$B comes back whole.
    hints.setReturnCodabarStartEnd(true);
    // The view points into `luminance` without copying it, so the vector must live until the read
    // is done.
    ZXing::ImageView view(luminance.data(), static_cast<int>(width), static_cast<int>(height),
                          ZXing::ImageFormat::Lum);
    return ZXing::ReadBarcodes(view, hints);
}

std::vector<ZXing::Result> readOnyxGraphic(const Bytes& commands, ZXing::BarcodeFormats formats) {
    rasterdecoder::Picture picture =
        rasterdecoder::decode(commands, rasterdecoder::Form::OnyxGraphic);
    // Does not stop the test: the decoder's error is recorded and the rows it did give are still
    // read.
    EXPECT_TRUE(picture.ok) << picture.error;
    return read(picture, formats);
}

// A wrong count gives a message as bytes, which then fails the caller's comparison.
Bytes onlyBytes(const std::vector<ZXing::Result>& results) {
    if (results.size() != 1) {
        return platform::bytesOf("found " + std::to_string(results.size()) + " symbols");
    }
    const auto& bytes = results[0].bytes();
    return Bytes(bytes.begin(), bytes.end());
}

} // namespace symbolreader
