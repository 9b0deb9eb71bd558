/*
 * Builds composite printer commands out of virtual primitives, so the order of the steps is fixed
 * here while their encoding comes from the derived builder. A bytes-and-length composite is turned
 * into a byte string by wrap, then goes to the matching data form, which sets a style or position,
 * appends the data and, for styles and alignment, sends a closing command. Output collects in the
 * shared commands_ buffer in call order. The closing command puts a fixed default back, not the
 * setting active before, so callers who nest styles have to set the outer one again.
 */
#include "printer-extension/ISCBBuilder.h"

#include "printer-extension/SCBAlignment.h"
#include "printer-extension/SCBGeneric.h"

namespace {
// A bytes-and-length argument as a byte string; no pointer means no bytes.
platform::Bytes wrap(const uint8_t* bytes, uint64_t length) {
    // Null wins over the length: a null pointer with length 5 gives an empty string, and the
    // pointer arithmetic below is not reached with null.
    if (bytes == nullptr) {
        return {};
    }
    // The caller vouches for length readable bytes, since nothing here can check it. Length 0
    // gives an empty range and reads nothing.
    return platform::Bytes(bytes, bytes + length);
}

constexpr int64_t kDefaultPulseMilliseconds = 200;
} // namespace

void ISCBBuilder::appendByte(uint8_t data) {
    SCBGeneric::appendByte(commands_, data);
}

void ISCBBuilder::appendData(const platform::Bytes& data) {
    SCBGeneric::appendData(commands_, data);
}

// Writes straight to the buffer instead of calling appendData, so a class that overrides
// appendData to drop or change text has to override this one as well.
void ISCBBuilder::appendBytes(const uint8_t* bytes, uint64_t length) {
    SCBGeneric::appendData(commands_, wrap(bytes, length));
}

void ISCBBuilder::appendRawByte(uint8_t data) {
    SCBGeneric::appendByte(commands_, data);
}

void ISCBBuilder::appendRawData(const platform::Bytes& data) {
    SCBGeneric::appendData(commands_, data);
}

void ISCBBuilder::appendRawBytes(const uint8_t* bytes, uint64_t length) {
    SCBGeneric::appendData(commands_, wrap(bytes, length));
}

// The feed comes after the data so that it ends the line the data is on. With empty data the feed
// is still requested.
void ISCBBuilder::appendDataWithLineFeed(const platform::Bytes& data) {
    appendData(data);
    appendLineFeed();
}

void ISCBBuilder::appendBytesWithLineFeed(const uint8_t* bytes, uint64_t length) {
    appendDataWithLineFeed(wrap(bytes, length));
}

// Calls the counted overload of appendLineFeed, a separate virtual from the one with no argument;
// a derived class that implements one of them leaves the other as it was. The count is passed on
// unchecked, zero and negative values included.
void ISCBBuilder::appendDataWithLineFeed(const platform::Bytes& data, int64_t line) {
    appendData(data);
    appendLineFeed(line);
}

void ISCBBuilder::appendBytesWithLineFeed(const uint8_t* bytes, uint64_t length, int64_t line) {
    appendDataWithLineFeed(wrap(bytes, length), line);
}

void ISCBBuilder::appendDataWithUnitFeed(const platform::Bytes& data, int64_t unit) {
    appendData(data);
    appendUnitFeed(unit);
}

void ISCBBuilder::appendBytesWithUnitFeed(const uint8_t* bytes, uint64_t length, int64_t unit) {
    appendDataWithUnitFeed(wrap(bytes, length), unit);
}

// Emphasis is off afterwards even if it was on before the call: appendEmphasis(true), then this
// method, leaves the text that follows plain.
void ISCBBuilder::appendDataWithEmphasis(const platform::Bytes& data) {
    appendEmphasis(true);
    appendData(data);
    appendEmphasis(false);
}

void ISCBBuilder::appendBytesWithEmphasis(const uint8_t* bytes, uint64_t length) {
    appendDataWithEmphasis(wrap(bytes, length));
}

void ISCBBuilder::appendDataWithInvert(const platform::Bytes& data) {
    appendInvert(true);
    appendData(data);
    appendInvert(false);
}

void ISCBBuilder::appendBytesWithInvert(const uint8_t* bytes, uint64_t length) {
    appendDataWithInvert(wrap(bytes, length));
}

// For width 2 and height 3 the calls are appendMultiple(2, 3), the data, appendMultiple(1, 1). The
// last one returns to single size, so an enlargement set earlier does not survive this call.
void ISCBBuilder::appendDataWithMultiple(const platform::Bytes& data, int64_t width,
                                         int64_t height) {
    appendMultiple(width, height);
    appendData(data);
    appendMultiple(1, 1);
}

void ISCBBuilder::appendBytesWithMultiple(const uint8_t* bytes, uint64_t length, int64_t width,
                                          int64_t height) {
    appendDataWithMultiple(wrap(bytes, length), width, height);
}

// Width and height travel in one primitive, so setting the height alone also asks for width 1.
// appendMultipleWidth(2) followed by appendMultipleHeight(3) ends with a request for 1 by 3, not 2
// by 3; use appendMultiple for both.
void ISCBBuilder::appendMultipleHeight(int64_t height) {
    appendMultiple(1, height);
}

// The closing appendMultipleHeight(1) amounts to appendMultiple(1, 1), so an earlier width
// multiple is cleared along with the height.
void ISCBBuilder::appendDataWithMultipleHeight(const platform::Bytes& data, int64_t height) {
    appendMultipleHeight(height);
    appendData(data);
    appendMultipleHeight(1);
}

void ISCBBuilder::appendBytesWithMultipleHeight(const uint8_t* bytes, uint64_t length,
                                                int64_t height) {
    appendDataWithMultipleHeight(wrap(bytes, length), height);
}

// The counterpart of appendMultipleHeight: the height goes back to 1, so width 2 becomes
// appendMultiple(2, 1).
void ISCBBuilder::appendMultipleWidth(int64_t width) {
    appendMultiple(width, 1);
}

void ISCBBuilder::appendDataWithMultipleWidth(const platform::Bytes& data, int64_t width) {
    appendMultipleWidth(width);
    appendData(data);
    appendMultipleWidth(1);
}

void ISCBBuilder::appendBytesWithMultipleWidth(const uint8_t* bytes, uint64_t length,
                                               int64_t width) {
    appendDataWithMultipleWidth(wrap(bytes, length), width);
}

void ISCBBuilder::appendDataWithUnderLine(const platform::Bytes& data) {
    appendUnderLine(true);
    appendData(data);
    appendUnderLine(false);
}

void ISCBBuilder::appendBytesWithUnderLine(const uint8_t* bytes, uint64_t length) {
    appendDataWithUnderLine(wrap(bytes, length));
}

// No closing command follows: the position is a move made before the data, not a mode to switch
// off.
void ISCBBuilder::appendDataWithAbsolutePosition(const platform::Bytes& data, int64_t position) {
    appendAbsolutePosition(position);
    appendData(data);
}

void ISCBBuilder::appendBytesWithAbsolutePosition(const uint8_t* bytes, uint64_t length,
                                                  int64_t position) {
    appendDataWithAbsolutePosition(wrap(bytes, length), position);
}

// Goes back to left, not to the alignment that was in force. A caller who centres several items
// with appendAlignment has to repeat it after this call.
void ISCBBuilder::appendDataWithAlignment(const platform::Bytes& data, int64_t position) {
    appendAlignment(position);
    appendData(data);
    appendAlignment(SCBAlignmentPositionLeft);
}

void ISCBBuilder::appendBytesWithAlignment(const uint8_t* bytes, uint64_t length,
                                           int64_t position) {
    appendDataWithAlignment(wrap(bytes, length), position);
}

// Forwards to the virtual two-argument form, so a derived class gets both by overriding that one.
void ISCBBuilder::appendPeripheral(int64_t channel) {
    appendPeripheral(channel, kDefaultPulseMilliseconds);
}

void ISCBBuilder::appendSound(int64_t channel) {
    appendSound(channel, 1);
}

void ISCBBuilder::appendBarcodeBytes(const uint8_t* bytes, uint64_t length, uint64_t symbology,
                                     uint64_t width, int64_t height, bool hri) {
    appendBarcodeData(wrap(bytes, length), symbology, width, height, hri);
}

// Virtual, so a derived class can swap this two-step form for a single command of its own. The
// position has to come first, because it applies to what is printed next.
void ISCBBuilder::appendBarcodeDataWithAbsolutePosition(const platform::Bytes& data,
                                                        uint64_t symbology, uint64_t width,
                                                        int64_t height, bool hri,
                                                        int64_t position) {
    appendAbsolutePosition(position);
    appendBarcodeData(data, symbology, width, height, hri);
}

// Goes through the virtual data form, so an override of the positioned barcode also serves callers
// who pass a pointer and length.
void ISCBBuilder::appendBarcodeBytesWithAbsolutePosition(const uint8_t* bytes, uint64_t length,
                                                         uint64_t symbology, uint64_t width,
                                                         int64_t height, bool hri,
                                                         int64_t position) {
    appendBarcodeDataWithAbsolutePosition(wrap(bytes, length), symbology, width, height, hri,
                                          position);
}

// Not virtual: derived builders can change the primitives but not the order of the steps. The left
// reset keeps the caller's next text from taking the barcode's alignment.
void ISCBBuilder::appendBarcodeDataWithAlignment(const platform::Bytes& data, uint64_t symbology,
                                                 uint64_t width, int64_t height, bool hri,
                                                 int64_t position) {
    appendAlignment(position);
    appendBarcodeData(data, symbology, width, height, hri);
    appendAlignment(SCBAlignmentPositionLeft);
}

void ISCBBuilder::appendBarcodeBytesWithAlignment(const uint8_t* bytes, uint64_t length,
                                                  uint64_t symbology, uint64_t width,
                                                  int64_t height, bool hri, int64_t position) {
    appendBarcodeDataWithAlignment(wrap(bytes, length), symbology, width, height, hri, position);
}

void ISCBBuilder::appendPdf417Bytes(const uint8_t* bytes, uint64_t length, int64_t line,
                                    int64_t column, uint64_t level, int64_t module,
                                    int64_t aspect) {
    appendPdf417Data(wrap(bytes, length), line, column, level, module, aspect);
}

void ISCBBuilder::appendPdf417DataWithAbsolutePosition(const platform::Bytes& data, int64_t line,
                                                       int64_t column, uint64_t level,
                                                       int64_t module, int64_t aspect,
                                                       int64_t position) {
    appendAbsolutePosition(position);
    appendPdf417Data(data, line, column, level, module, aspect);
}

void ISCBBuilder::appendPdf417BytesWithAbsolutePosition(const uint8_t* bytes, uint64_t length,
                                                        int64_t line, int64_t column,
                                                        uint64_t level, int64_t module,
                                                        int64_t aspect, int64_t position) {
    appendPdf417DataWithAbsolutePosition(wrap(bytes, length), line, column, level, module, aspect,
                                         position);
}

// If the derived builder has no PDF417 command, the empty base primitive adds nothing, yet both
// alignment requests are still made.
void ISCBBuilder::appendPdf417DataWithAlignment(const platform::Bytes& data, int64_t line,
                                                int64_t column, uint64_t level, int64_t module,
                                                int64_t aspect, int64_t position) {
    appendAlignment(position);
    appendPdf417Data(data, line, column, level, module, aspect);
    appendAlignment(SCBAlignmentPositionLeft);
}

void ISCBBuilder::appendPdf417BytesWithAlignment(const uint8_t* bytes, uint64_t length,
                                                 int64_t line, int64_t column, uint64_t level,
                                                 int64_t module, int64_t aspect, int64_t position) {
    appendPdf417DataWithAlignment(wrap(bytes, length), line, column, level, module, aspect,
                                  position);
}

void ISCBBuilder::appendQrCodeBytes(const uint8_t* bytes, uint64_t length, uint64_t model,
                                    uint64_t level, int64_t cell) {
    appendQrCodeData(wrap(bytes, length), model, level, cell);
}

void ISCBBuilder::appendQrCodeDataWithAbsolutePosition(const platform::Bytes& data, uint64_t model,
                                                       uint64_t level, int64_t cell,
                                                       int64_t position) {
    appendAbsolutePosition(position);
    appendQrCodeData(data, model, level, cell);
}

void ISCBBuilder::appendQrCodeBytesWithAbsolutePosition(const uint8_t* bytes, uint64_t length,
                                                        uint64_t model, uint64_t level,
                                                        int64_t cell, int64_t position) {
    appendQrCodeDataWithAbsolutePosition(wrap(bytes, length), model, level, cell, position);
}

// The reset is sent for empty data too, so the alignment does not leak into later commands.
void ISCBBuilder::appendQrCodeDataWithAlignment(const platform::Bytes& data, uint64_t model,
                                                uint64_t level, int64_t cell, int64_t position) {
    appendAlignment(position);
    appendQrCodeData(data, model, level, cell);
    appendAlignment(SCBAlignmentPositionLeft);
}

void ISCBBuilder::appendQrCodeBytesWithAlignment(const uint8_t* bytes, uint64_t length,
                                                 uint64_t model, uint64_t level, int64_t cell,
                                                 int64_t position) {
    appendQrCodeDataWithAlignment(wrap(bytes, length), model, level, cell, position);
}
