/*
 * Implements the OnyxLine command set as specializations of the SCBLanguageBuilder members, each
 * passing its arguments to a static encoder together with commandBuffer(). The plain Onyx encoder
 * form is used throughout, except for bitmaps, which have a raster form of their own. The builder
 * tracks no mode or setting between calls, so what a command affects depends on where it lands in
 * the buffer. Range checks, where there are any, happen in the encoders and not here.
 */
#include "printer-extension/OnyxLineBuilderImpl.h"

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

// These specializations are what gives the class its behaviour, as its header has an empty body. A
// member added to the template for this language needs its own specialization here, unless the
// template's general version suits it.
template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::beginDocument() {
    SCBBeginDocument::appendOnyx(commandBuffer());
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::endDocument() {
    SCBEndDocument::appendOnyx(commandBuffer());
}

// Only the command is written. There is no builder state to reset, unlike in the OnyxPRNT builder,
// which also clears its page-mode flag at this point.
template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendInitialization(uint64_t type) {
    SCBInitialization::appendOnyx(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendOnyx(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendCodePage(uint64_t type) {
    SCBCodePage::appendOnyx(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendInternational(uint64_t type) {
    SCBInternational::appendOnyx(commandBuffer(), type);
}

// Chosen when no count is given; appendLineFeed(3) goes to the int64_t overload below and hands 3
// to the encoder.
template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendLineFeed() {
    SCBLineFeed::appendOnyx(commandBuffer());
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendLineFeed(int64_t line) {
    SCBLineFeed::appendOnyx(commandBuffer(), line);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendOnyx(commandBuffer(), unit);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendOnyx(commandBuffer(), space);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendOnyx(commandBuffer(), lineSpace);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendOnyx(commandBuffer(), emphasis);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendInvert(bool invert) {
    SCBInvert::appendOnyx(commandBuffer(), invert);
}

// Both factors go on unchecked and in the order width, height; since they share one type, a swap
// would go unnoticed by the compiler.
template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendOnyx(commandBuffer(), width, height);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendUnderLine(bool underLine) {
    SCBUnderLine::appendOnyx(commandBuffer(), underLine);
}

// Takes the plain Onyx logo form. The OnyxPRNT builder calls a different encoder for the same
// request, so the two must not be merged on the strength of their matching signatures.
template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendOnyx(commandBuffer(), size, number);
}

// The encoder clamps the position to 0..1024 before writing it after ESC GS 'A'. A request for
// 2000 therefore moves to 1024, and -5 moves to 0, without telling the caller.
template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendOnyx(commandBuffer(), position);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendAlignment(int64_t position) {
    SCBAlignment::appendOnyx(commandBuffer(), position);
}

// The list is passed on whole, without sorting, trimming or a check for emptiness, so how an empty
// or long list is treated is up to the encoder.
template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendHorizontalTabPosition(
    const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendOnyx(commandBuffer(), positions);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendCutPaper(int64_t action) {
    SCBCutPaper::appendOnyx(commandBuffer(), action);
}

template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendOnyx(commandBuffer(), channel, time);
}

template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendOnyx(commandBuffer(), channel, repeat);
}

// Another command where OnyxPRNT has its own encoder; this language stays with the plain Onyx
// form.
template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendBlackMark(int64_t type) {
    SCBBlackMark::appendOnyx(commandBuffer(), type);
}

// No flag is kept to say that page mode is open. None is needed, because appendBitmap uses one
// raster form in and out of page mode.
template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::beginPageMode(const SCBRect& rect, int64_t rotation) {
    SCBBeginPageMode::appendOnyx(commandBuffer(), rect, rotation);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::endPageMode() {
    SCBEndPageMode::appendOnyx(commandBuffer());
}

// Appended whether or not beginPageMode came first; keeping the call between beginPageMode and
// endPageMode is up to the caller.
template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendPageModeVerticalAbsolutePosition(
    int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendOnyx(commandBuffer(), position);
}

template <> void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendOnyx(commandBuffer(), rotation);
}

// Takes no position argument, in contrast to the OnyxGraphic encoder: here appendAbsolutePosition
// writes a real command, so placement can be sent ahead of the symbol.
template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendBarcodeData(const platform::Bytes& data,
                                                                uint64_t symbology, uint64_t width,
                                                                int64_t height, bool hri) {
    SCBBarcode::appendOnyx(commandBuffer(), data, symbology, width, height, hri);
}

// The parameters go through in declared order: line, column, level, module, aspect. Four of the
// five are int64_t, so keep that order when editing.
template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendPdf417Data(const platform::Bytes& data,
                                                               int64_t line, int64_t column,
                                                               uint64_t level, int64_t module,
                                                               int64_t aspect) {
    SCBPdf417::appendOnyx(commandBuffer(), data, line, column, level, module, aspect);
}

template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendQrCodeData(const platform::Bytes& data,
                                                               uint64_t model, uint64_t level,
                                                               int64_t cell) {
    SCBQrCode::appendOnyx(commandBuffer(), data, model, level, cell);
}

// The one call here that isn't the plain Onyx form. The OnyxPRNTL builder uses this same encoder
// for images inside page mode, so a change to the OnyxLine raster form alters its output as well.
template <>
void SCBLanguageBuilder<OnyxLineBuilderImpl>::appendBitmap(const SCBBitmapConverter& converter,
                                                           int64_t position, bool compression) {
    SCBBitmap::appendOnyxLine(commandBuffer(), converter, position, compression);
}
