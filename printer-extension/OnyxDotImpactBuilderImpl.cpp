/*
 * Ties the append primitives of the Onyx dot impact builder to their encoders by specializing
 * members of SCBLanguageBuilder for this type. Each member here passes its arguments unchanged,
 * with the builder's own buffer first, to one encoder call. Composites in ISCBBuilder reach these
 * members through virtual dispatch. Some calls use the appendOnyx variant and others
 * appendOnyxDotImpact, so the suffix has to be chosen per command. Full specializations are
 * ordinary non-inline functions with a single definition in the program, so they belong in a
 * source file.
 */
#include "printer-extension/OnyxDotImpactBuilderImpl.h"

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

// In a full specialization the base class is already known, so commandBuffer() is found without
// this->, which a general template member would need.
template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::beginDocument() {
    SCBBeginDocument::appendOnyx(commandBuffer());
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::endDocument() {
    SCBEndDocument::appendOnyx(commandBuffer());
}

// The type is handed over as a plain number; SCBInitialization decides which values mean
// something, and no check is made before it.
template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendInitialization(uint64_t type) {
    SCBInitialization::appendOnyx(commandBuffer(), type);
}

// Uses appendOnyxDotImpact, not the appendOnyx call of the initialization above; replacing one
// with the other would select a different encoder function.
template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendOnyxDotImpact(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendCodePage(uint64_t type) {
    SCBCodePage::appendOnyxDotImpact(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendInternational(uint64_t type) {
    SCBInternational::appendOnyx(commandBuffer(), type);
}

// Reached from appendDataWithLineFeed without a count. The overload below is specialized
// separately, so a change to one form does not carry to the other.
template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendLineFeed() {
    SCBLineFeed::appendOnyx(commandBuffer());
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendLineFeed(int64_t line) {
    SCBLineFeed::appendOnyx(commandBuffer(), line);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendOnyx(commandBuffer(), unit);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendOnyxDotImpact(commandBuffer(), space);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendOnyxDotImpact(commandBuffer(), lineSpace);
}

// The base class's appendDataWithEmphasis lands here twice, first with true and then with false,
// so the false call is what ends the style.
template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendOnyx(commandBuffer(), emphasis);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendInvert(bool invert) {
    SCBInvert::appendOnyx(commandBuffer(), invert);
}

// The pair (1, 1) is also the reset that the size composites send last, so it has to stay a real
// request and not be skipped here as nothing to do.
template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendOnyxDotImpact(commandBuffer(), width, height);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendUnderLine(bool underLine) {
    SCBUnderLine::appendOnyx(commandBuffer(), underLine);
}

template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendOnyx(commandBuffer(), size, number);
}

// The position is passed with no unit conversion. The composites call this before the text or
// symbol it applies to.
template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendOnyx(commandBuffer(), position);
}

// Receives the caller's alignment and then SCBAlignmentPositionLeft when an aligned composite
// closes.
template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendAlignment(int64_t position) {
    SCBAlignment::appendOnyx(commandBuffer(), position);
}

template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendHorizontalTabPosition(
    const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendOnyxDotImpact(commandBuffer(), positions);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendCutPaper(int64_t action) {
    SCBCutPaper::appendOnyx(commandBuffer(), action);
}

// The base class's one-argument appendPeripheral arrives here with time 200.
template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendOnyx(commandBuffer(), channel, time);
}

// The base class's one-argument appendSound arrives here with repeat 1.
template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendOnyx(commandBuffer(), channel, repeat);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendBlackMark(int64_t type) {
    SCBBlackMark::appendOnyx(commandBuffer(), type);
}

// Page mode starts here and endPageMode finishes it; this member stores no state in between, so
// the caller has to pair the calls.
template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::beginPageMode(const SCBRect& rect,
                                                                 int64_t rotation) {
    SCBBeginPageMode::appendOnyxDotImpact(commandBuffer(), rect, rotation);
}

template <> void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::endPageMode() {
    SCBEndPageMode::appendOnyxDotImpact(commandBuffer());
}

template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendPageModeVerticalAbsolutePosition(
    int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendOnyxDotImpact(commandBuffer(), position);
}

template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendOnyxDotImpact(commandBuffer(), rotation);
}

// In an aligned barcode this runs once between the two alignment commands; symbology, width and
// height reach the encoder unclamped.
template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendBarcodeData(const platform::Bytes& data,
                                                                     uint64_t symbology,
                                                                     uint64_t width, int64_t height,
                                                                     bool hri) {
    SCBBarcode::appendOnyxDotImpact(commandBuffer(), data, symbology, width, height, hri);
}

template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendPdf417Data(const platform::Bytes& data,
                                                                    int64_t line, int64_t column,
                                                                    uint64_t level, int64_t module,
                                                                    int64_t aspect) {
    SCBPdf417::appendOnyxDotImpact(commandBuffer(), data, line, column, level, module, aspect);
}

// An empty data string is passed on like any other, leaving the outcome to SCBQrCode.
template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendQrCodeData(const platform::Bytes& data,
                                                                    uint64_t model, uint64_t level,
                                                                    int64_t cell) {
    SCBQrCode::appendOnyxDotImpact(commandBuffer(), data, model, level, cell);
}

// The base class's image composites end here with a finished converter. Plain images come with
// position 0 and compression on, positioned ones with their own position and compression on, and
// aligned ones with position 0 and compression off, so both flag values occur.
template <>
void SCBLanguageBuilder<OnyxDotImpactBuilderImpl>::appendBitmap(const SCBBitmapConverter& converter,
                                                                int64_t position,
                                                                bool compression) {
    SCBBitmap::appendOnyxDotImpact(commandBuffer(), converter, position, compression);
}
