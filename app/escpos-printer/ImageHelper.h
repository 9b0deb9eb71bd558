#pragma once

#include "platform/foundation/Bytes.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

// Image conversions of the generic printer kit, over cairo image surfaces.
class ImageHelper {
public:
    using Image = std::shared_ptr<cairo_surface_t>;

    // None when the bytes are not a PNG image.
    static Image imageWithPngData(const platform::Bytes& png);
    static int width(const Image& image);
    static int height(const Image& image);

    // Width × height × 4 bytes: red, green, blue, alpha, premultiplied. Empty on failure.
    static std::vector<uint8_t> convertUIImageToBitmapRGBA8(const Image& image);
    static Image convertBitmapRGBA8ToUIImage(const std::vector<uint8_t>& buffer, int width,
                                             int height);
    // The image unchanged when it is empty or has the size already.
    static Image resizeImageWithNewSize(int width, int height, const Image& image);
    // The text laid out `width` points wide in the default font, black on transparent.
    static Image imageWithText(const std::string& text, int width);

    // The image as printer dots, one byte per 8 pixels, leftmost pixel in bit 7, a row per
    // entry; the last width mod 8 columns are left out. A pixel is black when its red component
    // is 200 or less once the image lies on white paper, so transparent pixels stay white.
    static std::vector<platform::Bytes> monochromeRows(const Image& image);

private:
    static Image adopt(cairo_surface_t* surface);
};
