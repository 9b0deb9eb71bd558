#pragma once

#include "platform/foundation/Result.h"
#include "printer-extension/graphics/CairoImage.h"

#include <string>

// Receipt images as the page sends them: a PNG data URL.
class PageImage {
public:
    // The prefix the page puts before the Base64 text ("data:image/png;base64,").
    static constexpr size_t kDataURLPrefixLength = 22;

    // The picture of a data URL: the prefix is dropped unread and characters outside the Base64
    // alphabet are ignored. An error says what was wrong with the body.
    static platform::Result<CairoImage> decodeDataURL(const std::string& body);
    // The whole image redrawn `width` pixels wide, its height scaled alike; none when no image
    // of that size can be made.
    static CairoImage resizeImageWithImage(cairo_surface_t* image, int64_t width);
};
