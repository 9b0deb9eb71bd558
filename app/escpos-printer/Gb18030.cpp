/*
 * Turns UTF-8 text into GB 18030 bytes, into UTF-16 code units, or into pieces of limited UTF-16
 * length. All three conversions step through the text with characterLength, so they agree on where
 * a character ends and take a broken byte as one character. No state is kept between calls.
 */
#include "app/escpos-printer/Gb18030.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace escpos {

namespace {
// Length of the UTF-8 sequence that starts with `lead`, or 0 for a byte that cannot start one.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms, and leads above
    // 0xF4 would go past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Whole characters only: a broken sequence counts as one byte of its own.
size_t characterLength(std::string_view text, size_t at) {
    size_t n = sequenceLength(static_cast<unsigned char>(text[at]));
    // The length test comes before the loop below, so a sequence cut off by the end of the text is
    // never read past it.
    if (n == 0 || at + n > text.size()) {
        return 1;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return n;
}
} // namespace

platform::Bytes toGb18030(std::string_view utf8) {
    std::unique_ptr<void, int (*)(iconv_t)> cd(iconv_open("GB18030", "UTF-8"), iconv_close);
    platform::Bytes out;
    if (cd.get() == reinterpret_cast<iconv_t>(-1)) {
        return out;
    }
    auto* handle = static_cast<iconv_t>(cd.get());
    for (size_t at = 0; at < utf8.size();) {
        size_t length = characterLength(utf8, at);
        std::string character(utf8.substr(at, length));
        // A GB 18030 character takes at most four bytes, so eight leave room to spare.
        char encoded[8];
        char* in = character.data();
        size_t inLeft = character.size();
        char* outPtr = encoded;
        size_t outLeft = sizeof encoded;
        if (iconv(handle, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            // Null arguments put the converter back in its initial state, so one failed character
            // does not affect the next.
            iconv(handle, nullptr, nullptr, nullptr, nullptr);
            out.push_back('?');
        } else {
            out.insert(out.end(), encoded, outPtr);
        }
        at += length;
    }
    return out;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string units;
    for (size_t at = 0; at < utf8.size();) {
        size_t length = characterLength(utf8, at);
        auto byte = [&](size_t i) {
            return static_cast<unsigned char>(utf8[at + i]);
        };
        // The lead byte's length bits are masked off and six bits come from each following byte:
        // E4 BD A0 gives 0x4000 + 0xF40 + 0x20 = U+4F60. A broken byte keeps its own value as the
        // code unit.
        char32_t cp = byte(0);
        if (length == 2) {
            cp = ((cp & 0x1F) << 6) | (byte(1) & 0x3F);
        } else if (length == 3) {
            cp = ((cp & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        } else if (length == 4) {
            cp = ((cp & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                 (byte(3) & 0x3F);
        }
        if (cp > 0xFFFF) {
            // A surrogate pair carries the offset from 0x10000 in two halves of ten bits: U+1F600
            // leaves 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
        at += length;
    }
    return units;
}

std::vector<std::string> splitIntoUtf16Pieces(std::string_view utf8, size_t units) {
    std::vector<std::string> pieces;
    std::string piece;
    size_t pieceUnits = 0;
    for (size_t at = 0; at < utf8.size();) {
        size_t length = characterLength(utf8, at);
        size_t characterUnits = length == 4 ? 2 : 1;
        // The piece is closed before the character that would overfill it. With a limit of 20 and
        // 19 units held, a two-unit character starts the next piece.
        if (pieceUnits + characterUnits > units) {
            pieces.push_back(std::move(piece));
            piece.clear();
            pieceUnits = 0;
        }
        piece.append(utf8.substr(at, length));
        pieceUnits += characterUnits;
        at += length;
    }
    if (!piece.empty()) {
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

} // namespace escpos
