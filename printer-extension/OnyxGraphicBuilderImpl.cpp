/*
 * Implements the OnyxGraphic command set by specializing members of the shared SCBLanguageBuilder
 * template. A call on the builder goes straight to a static encoder, which receives
 * commandBuffer() and the caller's arguments, so the buffer is the state that ties the calls
 * together and their order matters. Plain text is dropped here, while bitmaps, barcodes, PDF417
 * and QR codes go to encoders that take a dot position as an argument. Symbols have two entry
 * points: the plain one passes position 0, the one with an absolute position passes the caller's
 * value.
 */
#include "printer-extension/OnyxGraphicBuilderImpl.h"

#include "printer-extension/SCBAbsolutePosition.h"
#include "printer-extension/SCBAlignment.h"
#include "printer-extension/SCBBeginDocument.h"
#include "printer-extension/SCBBeginPageMode.h"
#include "printer-extension/SCBBlackMark.h"
#include "printer-extension/SCBCharacterSpace.h"
#include "printer-extension/SCBCodePage.h"
#include "printer-extension/SCBCutPaper.h"
#include "printer-extension/SCBEmphasis.h"
#include "printer-extension/SCBEndDocument.h"
#include "printer-extension/SCBEndPageMode.h"
#include "printer-extension/SCBFontStyle.h"
#include "printer-extension/SCBHorizontalTabPosition.h"
#include "printer-extension/SCBInitialization.h"
#include "printer-extension/SCBInternational.h"
#include "printer-extension/SCBInvert.h"
#include "printer-extension/SCBLineFeed.h"
#include "printer-extension/SCBLineSpace.h"
#include "printer-extension/SCBLogo.h"
#include "printer-extension/SCBMultiple.h"
#include "printer-extension/SCBPageModeRotation.h"
#include "printer-extension/SCBPageModeVerticalAbsolutePosition.h"
#include "printer-extension/SCBPeripheral.h"
#include "printer-extension/SCBSound.h"
#include "printer-extension/SCBUnderLine.h"
#include "printer-extension/SCBUnitFeed.h"
#include "printer-extension/graphics/SCBBarcode.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-extension/graphics/SCBPdf417.h"
#include "printer-extension/graphics/SCBQrCode.h"

// Full specializations of template members are ordinary non-inline functions, so these definitions
// belong in one source file. Moved to a header as they stand, they would be defined again in each
// file that includes it, and the program would no longer link.
template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::beginDocument() {
    SCBBeginDocument::appendOnyxGraphic(commandBuffer());
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::endDocument() {
    SCBEndDocument::appendOnyxGraphic(commandBuffer());
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendInitialization(uint64_t type) {
    SCBInitialization::appendOnyxGraphic(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendOnyxGraphic(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendCodePage(uint64_t type) {
    SCBCodePage::appendOnyxGraphic(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendInternational(uint64_t type) {
    SCBInternational::appendOnyxGraphic(commandBuffer(), type);
}

// A separate overload, not a default argument: this form leaves the amount to the encoder, while
// appendLineFeed(1) picks the overload below and sends the count along. Both have to be
// specialized for this language.
template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendLineFeed() {
    SCBLineFeed::appendOnyxGraphic(commandBuffer());
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendLineFeed(int64_t line) {
    SCBLineFeed::appendOnyxGraphic(commandBuffer(), line);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendOnyxGraphic(commandBuffer(), unit);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendOnyxGraphic(commandBuffer(), space);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendOnyxGraphic(commandBuffer(), lineSpace);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendOnyxGraphic(commandBuffer(), emphasis);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendInvert(bool invert) {
    SCBInvert::appendOnyxGraphic(commandBuffer(), invert);
}

// Width comes before height here and in the encoder. Both are int64_t, so swapping them would
// still compile and only show up on paper.
template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendOnyxGraphic(commandBuffer(), width, height);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendUnderLine(bool underLine) {
    SCBUnderLine::appendOnyxGraphic(commandBuffer(), underLine);
}

template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendOnyxGraphic(commandBuffer(), size, number);
}

// Adds nothing to the buffer, because the OnyxGraphic encoder for this command has an empty body.
// Calling appendAbsolutePosition(200) and then appendBarcodeData still draws the barcode at
// position 0; to get 200, pass it to appendBarcodeDataWithAbsolutePosition instead.
template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendOnyxGraphic(commandBuffer(), position);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendAlignment(int64_t position) {
    SCBAlignment::appendOnyxGraphic(commandBuffer(), position);
}

template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendHorizontalTabPosition(
    const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendOnyxGraphic(commandBuffer(), positions);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendCutPaper(int64_t action) {
    SCBCutPaper::appendOnyxGraphic(commandBuffer(), action);
}

// Uses the plain Onyx encoder, the same one the OnyxLine and OnyxPRNT builders call, so a change
// to its bytes reaches those languages too.
template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendOnyx(commandBuffer(), channel, time);
}

// Like the peripheral command, this shares the plain Onyx encoder with the OnyxLine and OnyxPRNT
// builders instead of having a graphic form.
template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendOnyx(commandBuffer(), channel, repeat);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendBlackMark(int64_t type) {
    SCBBlackMark::appendOnyxGraphic(commandBuffer(), type);
}

// Passes the area and rotation on and records nothing in the builder, so appendBitmap takes the
// same path whether or not page mode has been opened.
template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::beginPageMode(const SCBRect& rect,
                                                               int64_t rotation) {
    SCBBeginPageMode::appendOnyxGraphic(commandBuffer(), rect, rotation);
}

template <> void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::endPageMode() {
    SCBEndPageMode::appendOnyxGraphic(commandBuffer());
}

template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendPageModeVerticalAbsolutePosition(
    int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendOnyxGraphic(commandBuffer(), position);
}

template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendOnyxGraphic(commandBuffer(), rotation);
}

// Discards the byte without an error or a return value, so a caller can't tell that its text was
// left out. Text that must appear on paper has to be rendered and sent through appendBitmap.
void OnyxGraphicBuilderImpl::appendByte(uint8_t) {}

// Empty for the same reason as appendByte: if only one of the three text forms were silenced, the
// others would still put characters into a raster job.
void OnyxGraphicBuilderImpl::appendData(const platform::Bytes&) {}

// Neither the pointer nor the length is looked at, so a null pointer or a zero length makes no
// difference here.
void OnyxGraphicBuilderImpl::appendBytes(const uint8_t*, uint64_t) {}

// The final 0 is the dot position. The graphic encoder needs one on each call, since no earlier
// positioning command can have set it; 0 gives the same result as calling
// appendBarcodeDataWithAbsolutePosition with position 0.
template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendBarcodeData(const platform::Bytes& data,
                                                                   uint64_t symbology,
                                                                   uint64_t width, int64_t height,
                                                                   bool hri) {
    SCBBarcode::appendOnyxGraphic(commandBuffer(), data, symbology, width, height, hri, 0);
}

// Line, column, module and aspect are all int64_t, so the argument order has to be checked by eye
// against the encoder; the compiler won't catch a swapped pair. The trailing 0 is the position, as
// for barcodes.
template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendPdf417Data(const platform::Bytes& data,
                                                                  int64_t line, int64_t column,
                                                                  uint64_t level, int64_t module,
                                                                  int64_t aspect) {
    SCBPdf417::appendOnyxGraphic(commandBuffer(), data, line, column, level, module, aspect, 0);
}

// Position 0 again; the rest of the arguments match the positioned form below, so both entry
// points draw the same symbol and differ only in where it goes.
template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendQrCodeData(const platform::Bytes& data,
                                                                  uint64_t model, uint64_t level,
                                                                  int64_t cell) {
    SCBQrCode::appendOnyxGraphic(commandBuffer(), data, model, level, cell, 0);
}

// Unlike the plain symbol calls, this one already takes a position from the caller, so images need
// no second entry point. The converter is borrowed by const reference for the call.
template <>
void SCBLanguageBuilder<OnyxGraphicBuilderImpl>::appendBitmap(const SCBBitmapConverter& converter,
                                                              int64_t position, bool compression) {
    SCBBitmap::appendOnyxGraphic(commandBuffer(), converter, position, compression);
}

// An override declared by this class, not a template specialization, because here the position
// can't be sent as a command ahead of the symbol. It travels as the last encoder argument:
// position 200 reaches the encoder as 200, with no clamping at this level.
void OnyxGraphicBuilderImpl::appendBarcodeDataWithAbsolutePosition(const platform::Bytes& data,
                                                                   uint64_t symbology,
                                                                   uint64_t width, int64_t height,
                                                                   bool hri, int64_t position) {
    SCBBarcode::appendOnyxGraphic(commandBuffer(), data, symbology, width, height, hri, position);
}

// Keeps the encoder call of appendPdf417Data and replaces only its final 0 with the caller's
// position. A new symbol parameter has to be added in both places, or the two forms would draw
// different symbols.
void OnyxGraphicBuilderImpl::appendPdf417DataWithAbsolutePosition(const platform::Bytes& data,
                                                                  int64_t line, int64_t column,
                                                                  uint64_t level, int64_t module,
                                                                  int64_t aspect,
                                                                  int64_t position) {
    SCBPdf417::appendOnyxGraphic(commandBuffer(), data, line, column, level, module, aspect,
                                 position);
}

// Cell and position sit side by side as int64_t values, cell first; exchanged, they would compile
// and yield a symbol with the wrong size in the wrong place.
void OnyxGraphicBuilderImpl::appendQrCodeDataWithAbsolutePosition(const platform::Bytes& data,
                                                                  uint64_t model, uint64_t level,
                                                                  int64_t cell, int64_t position) {
    SCBQrCode::appendOnyxGraphic(commandBuffer(), data, model, level, cell, position);
}
