/*
 * Works out the expected black dots straight from ARGB words, by threshold or by error diffusion,
 * without using the converter. check then decodes a command stream with rasterdecoder and reports
 * the first way in which paper length or dots differ from that reference. An empty string means
 * they agree.
 */
#include "printer-extension/graphics/tests/ReferenceRaster.h"

namespace referenceraster {

namespace {

int64_t greyLevel(uint32_t w) {
    if ((w >> 24) == 0) {
        return 255;
    }
    // The mean is brightened by half and capped: grey 128 gives 192, and anything from 170 up
    // counts as white.
    double level =
        static_cast<double>(((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF)) / 3.0 * 1.5;
    return level >= 255.0 ? 255 : static_cast<int64_t>(level);
}

bool black(uint32_t w) {
    // Black needs a mean below 127: three times 126 is 378 and passes, three times 127 is 381 and
    // does not.
    return (w >> 24) != 0 && ((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF) < 381;
}

Dots dither(int64_t w, int64_t h, const std::function<uint32_t(int64_t, int64_t)>& word) {
    std::vector<std::vector<int64_t>> error(static_cast<size_t>(w),
                                            std::vector<int64_t>(static_cast<size_t>(h), 0));
    Dots dots(static_cast<size_t>(h), std::vector<bool>(static_cast<size_t>(w)));
    auto add = [&](int64_t x, int64_t y, int64_t v) {
        if (x >= 0 && x < w && y < h) {
            error[static_cast<size_t>(x)][static_cast<size_t>(y)] += v;
        }
    };
    for (int64_t y = 0; y < h; ++y) {
        // Even rows run left to right and odd rows back, so the 7/16 share goes to the next pixel
        // in the direction of travel.
        int64_t d = y % 2 == 0 ? 1 : -1;
        for (int64_t i = 0; i < w; ++i) {
            int64_t x = d > 0 ? i : w - 1 - i;
            uint32_t pixel = word(x, y);
            int64_t e =
                error[static_cast<size_t>(x)][static_cast<size_t>(y)] + 255 - greyLevel(pixel);
            bool isBlack = e >= 255;
            dots[static_cast<size_t>(y)][static_cast<size_t>(x)] = isBlack && (pixel >> 24) != 0;
            // Dividing before multiplying drops the remainder, and that is part of the expected
            // result: grey 128 has darkness 63, q is 3, and the neighbours get 21, 15, 9 and 3.
            int64_t q = (isBlack ? e - 255 : e) / 16;
            add(x + d, y, 7 * q);
            add(x, y + 1, 5 * q);
            add(x - d, y + 1, 3 * q);
            add(x + d, y + 1, q);
        }
    }
    return dots;
}

} // namespace

Dots blackDots(int64_t width, int64_t height, const std::function<uint32_t(int64_t, int64_t)>& word,
               bool diffusion) {
    if (diffusion) {
        return dither(width, height, word);
    }
    Dots dots(static_cast<size_t>(height), std::vector<bool>(static_cast<size_t>(width)));
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            dots[static_cast<size_t>(y)][static_cast<size_t>(x)] = black(word(x, y));
        }
    }
    return dots;
}

std::string check(const platform::Bytes& commands, rasterdecoder::Form form, const Dots& dots) {
    rasterdecoder::Picture picture = rasterdecoder::decode(commands, form);
    if (!picture.ok) {
        return "the commands do not decode: " + picture.error;
    }
    auto height = static_cast<int64_t>(dots.size());
    // Blank rows at the end set no dots, so only paperRows can show that a feed is wrong. A form
    // that feeds whole bands passes only if the height is a multiple of its band.
    if (picture.paperRows != height) {
        return "printed " + std::to_string(picture.paperRows) + " rows of " +
               std::to_string(height);
    }
    for (int64_t y = 0; y < height; ++y) {
        const auto& row = dots[static_cast<size_t>(y)];
        for (int64_t x = 0; x < static_cast<int64_t>(row.size()); ++x) {
            if (picture.black(x, y) != row[static_cast<size_t>(x)]) {
                return "dot " + std::to_string(x) + "," + std::to_string(y) + " differs";
            }
        }
    }
    return "";
}

} // namespace referenceraster
