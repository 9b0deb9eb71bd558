#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/PngRows.h"
#include "platform/graphics/ScaledRows.h"

#include <memory>
#include <optional>
#include <string>

// Receipt images as the page sends them: a PNG data URL. The picture is never held whole: its
// header is read here, and its rows are decoded, redrawn and converted one after another while
// the print commands are built, so a tall receipt costs little more memory than its PNG and the
// commands.
class PageImage {
public:
    // The prefix the page puts before the Base64 text ("data:image/png;base64,").
    static constexpr size_t kDataURLPrefixLength = 22;

    // The picture of a data URL: the prefix is dropped unread and characters outside the Base64
    // alphabet are ignored. An error says what was wrong with the body. Damage inside the image
    // data shows later, as the rows are read (PngRows::failed).
    static platform::Result<std::unique_ptr<platform::PngRows>>
    decodeDataURL(const std::string& body);
    // The height of `image` redrawn `width` pixels wide, to the nearest pixel; none when either
    // picture would be empty.
    static std::optional<int64_t> scaledHeight(const platform::PixelRows& image, int64_t width);
    // The whole image redrawn `width` pixels wide, its height scaled alike (to the nearest
    // pixel); none when no picture of that size can come of it. `image` must outlive the result.
    static std::unique_ptr<platform::ScaledRows> resizeImageWithImage(platform::PixelRows& image,
                                                                      int64_t width);
};
