/*
 * Turns the page's data URL into a PNG row reader and wraps such a reader in one that scales.
 * Decoding goes from filtered Base64 text to bytes to an opened PNG, with a separate error for
 * each step. Scaling works out the height first and gives nothing when the size is unusable.
 */
#include "app/PageImage.h"

#include "platform/foundation/Base64.h"
#include "printer-extension/graphics/ARGBBitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// The padding sign = counts as part of the alphabet here, so it reaches the decoder.
bool isBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

platform::Error imageError(std::string description) {
    return platform::Error("app.till.pageimage", -1, std::move(description));
}

} // namespace

platform::Result<std::unique_ptr<platform::PngRows>>
PageImage::decodeDataURL(const std::string& body) {
    // Must come first: with a shorter body the subtraction below would wrap around and the copy
    // would start past the end.
    if (body.size() < kDataURLPrefixLength) {
        return imageError("the image body is shorter than the data URL prefix");
    }
    std::string text;
    text.reserve(body.size() - kDataURLPrefixLength);
    std::copy_if(body.begin() + kDataURLPrefixLength, body.end(), std::back_inserter(text),
                 isBase64Character);
    auto bytes = platform::base64Decode(text);
    if (!bytes) {
        return imageError("the image body is not Base64");
    }
    auto image = platform::PngRows::open(std::move(*bytes));
    if (!image) {
        return imageError("the image body holds no PNG image");
    }
    return std::move(*image);
}

std::optional<int64_t> PageImage::scaledHeight(const platform::PixelRows& image, int64_t width) {
    if (image.width() < 1 || image.height() < 1 || width < 1) {
        return std::nullopt;
    }
    // An image 1000 wide and 2500 high, redrawn 576 wide, has factor 0.576 and height 1440.
    double factor = double(width) / double(image.width());
    double height = std::round(double(image.height()) * factor);
    // A very flat image can round to nothing: 2000 by 1 at width 576 gives 0.288, so 0. The upper
    // bound keeps the conversion to int64_t within range.
    if (height < 1 || height > double(int64_t{1} << 40)) {
        return std::nullopt;
    }
    return int64_t(height);
}

std::unique_ptr<platform::ScaledRows> PageImage::resizeImageWithImage(platform::PixelRows& image,
                                                                      int64_t width) {
    auto height = scaledHeight(image, width);
    // Checked before the conversion, which would otherwise print an empty picture and a cut.
    if (!height || !ARGBBitmap::rowsFit(width, *height)) {
        return nullptr;
    }
    return std::make_unique<platform::ScaledRows>(image, width, *height);
}
