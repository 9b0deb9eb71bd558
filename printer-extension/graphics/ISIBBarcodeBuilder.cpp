/*
 * Chooses the builder for a symbology and paints element strings into a one-row bitmap, with an
 * optional text image. width_ is the pen: it starts at the left offset and moves on with each bar
 * or space, while barcodeWidth_ counts the symbol without that offset. A symbology builder passes
 * its elements to drawModules or drawWideNarrow, which paint the bars first and then the text.
 * Nothing rewinds the pen or clears the row, so a second drawing on the same builder continues to
 * the right of the first.
 */
#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include "printer-extension/graphics/Code128BuilderImpl.h"
#include "printer-extension/graphics/Code39BuilderImpl.h"
#include "printer-extension/graphics/Code93BuilderImpl.h"
#include "printer-extension/graphics/HriFont.h"
#include "printer-extension/graphics/ItfBuilderImpl.h"
#include "printer-extension/graphics/Jan13BuilderImpl.h"
#include "printer-extension/graphics/Jan8BuilderImpl.h"
#include "printer-extension/graphics/ModuleWidths.h"
#include "printer-extension/graphics/Nw7BuilderImpl.h"
#include "printer-extension/graphics/UpcaBuilderImpl.h"
#include "printer-extension/graphics/UpceBuilderImpl.h"

#include <algorithm>

std::unique_ptr<ISIBBarcodeBuilder>
ISIBBarcodeBuilder::createBarcodeImageBuilder(uint64_t symbology, int64_t position) {
    switch (symbology) {
    case 1:
        return std::make_unique<UpcaBuilderImpl>(position);
    case 2:
        return std::make_unique<Jan8BuilderImpl>(position);
    case 3:
        return std::make_unique<Jan13BuilderImpl>(position);
    case 4:
        return std::make_unique<Code39BuilderImpl>(position);
    case 5:
        return std::make_unique<ItfBuilderImpl>(position);
    case 6:
        return std::make_unique<Code128BuilderImpl>(position);
    case 7:
        return std::make_unique<Code93BuilderImpl>(position);
    case 8:
        return std::make_unique<Nw7BuilderImpl>(position);
    default:
        return std::make_unique<UpceBuilderImpl>(position);
    }
}

// Nothing is drawn past the row, so an offset beyond it is held at the row's end: the widths then
// cannot overflow and the text image stays the size of one row.
ISIBBarcodeBuilder::ISIBBarcodeBuilder(int64_t position)
    : width_(std::clamp<int64_t>(position, 0, kRowDots)),
      position_(std::clamp<int64_t>(position, 0, kRowDots)) {}

void ISIBBarcodeBuilder::createImage(const platform::Bytes& /*data*/, uint64_t /*width*/) {}

void ISIBBarcodeBuilder::createBarcodeImage(std::string_view elements, int32_t module) {
    for (char c : elements) {
        if (c == '1') {
            setBarElement(module);
        } else if (c == '0') {
            setSpaceElement(module);
        }
    }
}

void ISIBBarcodeBuilder::createBarcodeImage(std::string_view elements, int32_t wideModule,
                                            int32_t narrowModule) {
    for (char c : elements) {
        switch (c) {
        case 'N':
            setBarElement(narrowModule);
            break;
        case 'W':
            setBarElement(wideModule);
            break;
        case 'n':
            setSpaceElement(narrowModule);
            break;
        case 'w':
            setSpaceElement(wideModule);
            break;
        default:
            break;
        }
    }
}

void ISIBBarcodeBuilder::drawModules(const std::optional<std::string>& elements, uint64_t widthMode,
                                     const platform::Bytes& text) {
    if (!elements) {
        return;
    }
    createBarcodeImage(*elements, moduleWidths::module(widthMode));
    // The text comes after the bars because its layout is worked out from the widths they have
    // added up.
    createHriImage(text);
}

void ISIBBarcodeBuilder::drawWideNarrow(const std::optional<std::string>& elements,
                                        int32_t wideModule, int32_t narrowModule,
                                        const platform::Bytes& text) {
    if (!elements) {
        return;
    }
    createBarcodeImage(*elements, wideModule, narrowModule);
    createHriImage(text);
}

void ISIBBarcodeBuilder::setBarElement(int32_t dots) {
    // The mask holds `dots` ones from the high bit down. Outside 1..15 it is 0, which also avoids
    // a shift by 32, so such a bar moves the pen but paints nothing.
    uint32_t mask = dots >= 1 && dots <= 15 ? ~uint32_t{0} << (32 - dots) : 0;
    // A bar that would cross the row's end is left out whole, yet the widths still grow. The four
    // bytes written below can start at byte 256 at most, which is why the row has 260 bytes rather
    // than 256.
    if (width_ >= 0 && width_ + dots <= kRowDots) {
        // Three dots at pen 14 give 0xE0000000 >> 6 = 0x03800000, so byte 1 gets 0x03 and byte 2
        // gets 0x80.
        uint32_t shifted = mask >> (width_ % 8);
        size_t at = static_cast<size_t>(width_ / 8);
        for (size_t k = 0; k < 4; ++k) {
            barcodeImage_[at + k] |= static_cast<uint8_t>(shifted >> (24 - 8 * k));
        }
    }
    if (rotateState_ == 1) {
        rotateState_ = 2;
    }
    width_ += dots;
    barcodeWidth_ += dots;
}

void ISIBBarcodeBuilder::setSpaceElement(int32_t dots) {
    // State 2 means a bar came last, so the first space after it adds one extra dot to
    // barcodeWidth_ but not to width_. In the initial state 0 neither method changes the state,
    // and this counting stays off until setRotateState starts it.
    if (rotateState_ == 2) {
        barcodeWidth_ += 1;
        rotateState_ = 1;
    }
    width_ += dots;
    barcodeWidth_ += dots;
}

void ISIBBarcodeBuilder::createHriImage(const platform::Bytes& text) {
    // Dropping the old image first means that the early returns below leave no text behind.
    hriImage_.reset();
    int64_t count = static_cast<int64_t>(text.size());
    if (barcodeWidth_ == 0 || count == 0) {
        return;
    }
    int64_t cell = barcodeWidth_ / count;
    if (cell < 12) {
        return;
    }
    int64_t rowBytes = (width_ + 7) / 8;
    platform::Bytes image(static_cast<size_t>(rowBytes * kHriRows), 0);
    // Half of the division's remainder goes to the left, which centres the whole line. With offset
    // 0, 200 dots and 13 characters, cells are 15 wide with 5 over: the first glyph starts at 4
    // and the last ends at 196.
    int64_t x = position_ + (cell + barcodeWidth_ % count - 12) / 2;
    auto orInto = [&](int row, int64_t index, uint8_t bits) {
        if (index >= 0 && index < rowBytes) {
            image[static_cast<size_t>(row * rowBytes + index)] |= bits;
        }
    };
    for (uint8_t c : text) {
        const HriGlyph& glyph = hriGlyph(c);
        int shift = static_cast<int>(x % 8);
        for (int row = 0; row < kHriRows; ++row) {
            // The 16-bit glyph row is placed in a 24-bit window starting at byte x / 8.
            // Neighbouring glyphs can share a byte, so the bits are combined with OR.
            uint32_t placed = uint32_t{glyph[static_cast<size_t>(row)]} << (8 - shift);
            orInto(row, x / 8, static_cast<uint8_t>(placed >> 16));
            orInto(row, x / 8 + 1, static_cast<uint8_t>(placed >> 8));
            orInto(row, x / 8 + 2, static_cast<uint8_t>(placed));
        }
        x += cell;
    }
    hriImage_ = std::move(image);
}
