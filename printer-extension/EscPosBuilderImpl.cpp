/*
 * Supplies the ESC/POS versions of the builder's commands as full specialisations of the shared
 * template's methods. Each one passes its arguments to the matching command class, which appends
 * bytes to the common command buffer, so the order of calls is the order of commands. The one
 * piece of state kept here is the page mode flag: starting a document, initialising and leaving
 * page mode clear it, entering page mode sets it, and bitmaps read it to choose their form.
 */
#include "printer-extension/EscPosBuilderImpl.h"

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

// These are full specialisations, not templates, so each is an ordinary function with one
// definition in the program; moved to a header, they would need inline.
template <> void SCBLanguageBuilder<EscPosBuilderImpl>::beginDocument() {
    SCBBeginDocument::appendEscPos(commandBuffer());
    // A builder may have been left in page mode by earlier calls. Clearing the flag makes bitmaps
    // in the new document start with the standard form.
    language().setPageMode(false);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::endDocument() {
    // Leaves the page mode flag alone; beginDocument resets it for the next document.
    SCBEndDocument::appendEscPos(commandBuffer());
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendInitialization(uint64_t type) {
    SCBInitialization::appendEscPos(commandBuffer(), type);
    // Cleared for every type value, so after an initialisation inside page mode, page mode must be
    // begun again before bitmaps use the page form.
    language().setPageMode(false);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendEscPos(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendCodePage(uint64_t type) {
    SCBCodePage::appendEscPos(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendInternational(uint64_t type) {
    SCBInternational::appendEscPos(commandBuffer(), type);
}

// Has no count and uses the encoder's own overload for that; it is not routed through the counted
// version below.
template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendLineFeed() {
    SCBLineFeed::appendEscPos(commandBuffer());
}

// The count is signed and goes on unchanged, so zero and negative values reach the encoder as
// given.
template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendLineFeed(int64_t line) {
    SCBLineFeed::appendEscPos(commandBuffer(), line);
}

// Takes a distance in units rather than a number of lines, and has its own encoder for that
// reason.
template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendEscPos(commandBuffer(), unit);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendEscPos(commandBuffer(), space);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendEscPos(commandBuffer(), lineSpace);
}

// Emphasis, invert and underline are explicit on/off switches. Nothing is remembered here about
// the last value, so calling with the same value twice appends the command twice.
template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendEscPos(commandBuffer(), emphasis);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendInvert(bool invert) {
    SCBInvert::appendEscPos(commandBuffer(), invert);
}

// Width comes before height. Both have the same type, so swapped arguments would compile without a
// warning.
template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendEscPos(commandBuffer(), width, height);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendUnderLine(bool underLine) {
    SCBUnderLine::appendEscPos(commandBuffer(), underLine);
}

// The size is an unsigned selector and the number is signed; a swapped pair would convert
// silently.
template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendEscPos(commandBuffer(), size, number);
}

// Takes the same path in and out of page mode: the flag is not consulted for horizontal positions.
template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendEscPos(commandBuffer(), position);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendAlignment(int64_t position) {
    SCBAlignment::appendEscPos(commandBuffer(), position);
}

// Hands over the whole list in one call, in the caller's order and without sorting or dropping
// duplicates; an empty list is passed on too.
template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::appendHorizontalTabPosition(
    const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendEscPos(commandBuffer(), positions);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendCutPaper(int64_t action) {
    SCBCutPaper::appendEscPos(commandBuffer(), action);
}

// Channel first, then time, both plain int64_t values that the compiler cannot tell apart.
template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendEscPos(commandBuffer(), channel, time);
}

// Same shape as the peripheral call, but the second number is a repeat count, not a time.
template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendEscPos(commandBuffer(), channel, repeat);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendBlackMark(int64_t type) {
    SCBBlackMark::appendEscPos(commandBuffer(), type);
}

template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::beginPageMode(const SCBRect& rect, int64_t rotation) {
    SCBBeginPageMode::appendEscPos(commandBuffer(), rect, rotation);
    // From here on bitmaps take the page form, until endPageMode, an initialisation or a new
    // document clears the flag. Without this line, images inside the page would be encoded in the
    // standard form.
    language().setPageMode(true);
}

template <> void SCBLanguageBuilder<EscPosBuilderImpl>::endPageMode() {
    SCBEndPageMode::appendEscPos(commandBuffer());
    // Has to go with the end command: a flag left set would keep page form bitmaps coming after
    // the page is over. Calling this without an open page still appends the command and leaves the
    // flag false.
    language().setPageMode(false);
}

// Does not look at the flag, so it is up to the caller to use it between beginPageMode and
// endPageMode.
template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::appendPageModeVerticalAbsolutePosition(
    int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendEscPos(commandBuffer(), position);
}

// Changes the rotation within a page; the first rotation is already given to beginPageMode. The
// flag stays as it is.
template <> void SCBLanguageBuilder<EscPosBuilderImpl>::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendEscPos(commandBuffer(), rotation);
}

// The payload is raw bytes, passed by reference and not altered here. The hri switch is handed on
// with the dimensions, so the encoder gets the complete barcode in one call.
template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::appendBarcodeData(const platform::Bytes& data,
                                                              uint64_t symbology, uint64_t width,
                                                              int64_t height, bool hri) {
    SCBBarcode::appendEscPos(commandBuffer(), data, symbology, width, height, hri);
}

// Five numbers follow the data, and integer types convert silently, so the order line, column,
// level, module, aspect has to match the encoder's.
template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::appendPdf417Data(const platform::Bytes& data,
                                                             int64_t line, int64_t column,
                                                             uint64_t level, int64_t module,
                                                             int64_t aspect) {
    SCBPdf417::appendEscPos(commandBuffer(), data, line, column, level, module, aspect);
}

template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::appendQrCodeData(const platform::Bytes& data,
                                                             uint64_t model, uint64_t level,
                                                             int64_t cell) {
    SCBQrCode::appendEscPos(commandBuffer(), data, model, level, cell);
}

template <>
void SCBLanguageBuilder<EscPosBuilderImpl>::appendBitmap(const SCBBitmapConverter& converter,
                                                         int64_t position, bool compression) {
    // The two forms have the same arguments and differ only in the encoder. For example
    // beginPageMode, appendBitmap, endPageMode, appendBitmap gives one page form image and then
    // one standard one. The flag is read at the moment of the call, so changing the mode later
    // does not affect images already appended.
    if (language().pageMode()) {
        SCBBitmap::appendEscPosPageMode(commandBuffer(), converter, position, compression);
    } else {
        SCBBitmap::appendEscPos(commandBuffer(), converter, position, compression);
    }
}
