/*
 * Supplies the same builder commands for the mobile ESC/POS variant. Commands that differ go to an
 * encoder's appendEscPosMobile, while the others share appendEscPos with the standard builder, so
 * a change to a shared encoder function affects both. All of them append to one command buffer in
 * call order. A page mode flag follows the document and page calls as in the standard builder, but
 * here it is passed to the bitmap encoder as an argument.
 */
#include "printer-extension/EscPosMobileBuilderImpl.h"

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

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::beginDocument() {
    SCBBeginDocument::appendEscPosMobile(commandBuffer());
    // Starts each document outside page mode, whatever the builder was doing before, so the first
    // bitmap is not encoded for a page.
    language().setPageMode(false);
}

// Beginning a document has a mobile form but ending one does not: this uses the shared encoder.
// The flag is not touched.
template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::endDocument() {
    SCBEndDocument::appendEscPos(commandBuffer());
}

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendInitialization(uint64_t type) {
    SCBInitialization::appendEscPosMobile(commandBuffer(), type);
    // Any initialisation type clears the flag, so the builder's idea of the mode does not outlast
    // the reset; a page has to be begun again afterwards.
    language().setPageMode(false);
}

// Font style, code page and international set have mobile encoders, so the same type value need
// not give the same bytes as in the standard builder.
template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendEscPosMobile(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendCodePage(uint64_t type) {
    SCBCodePage::appendEscPosMobile(commandBuffer(), type);
}

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendInternational(uint64_t type) {
    SCBInternational::appendEscPosMobile(commandBuffer(), type);
}

// Both line feed overloads use the shared encoder; only the unit feed below has a mobile form.
template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendLineFeed() {
    SCBLineFeed::appendEscPos(commandBuffer());
}

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendLineFeed(int64_t line) {
    SCBLineFeed::appendEscPos(commandBuffer(), line);
}

// Unlike a line feed, this goes to the mobile encoder, so the two kinds of feed must not be merged
// into one helper.
template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendEscPosMobile(commandBuffer(), unit);
}

// Character spacing is shared with the standard builder, while line spacing just below is not.
template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendEscPos(commandBuffer(), space);
}

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendEscPosMobile(commandBuffer(), lineSpace);
}

// Emphasis and invert use the shared encoder, in contrast to underline, which has a mobile one.
// Each call appends a command, even if the setting is already in force.
template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendEscPos(commandBuffer(), emphasis);
}

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendInvert(bool invert) {
    SCBInvert::appendEscPos(commandBuffer(), invert);
}

// Shared with the standard builder; width goes first, and the two int64_t values are easy to swap
// unnoticed.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendEscPos(commandBuffer(), width, height);
}

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendUnderLine(bool underLine) {
    SCBUnderLine::appendEscPosMobile(commandBuffer(), underLine);
}

// The logo is chosen by number and scaled by a size selector, both handed to the mobile encoder
// unchanged.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendEscPosMobile(commandBuffer(), size, number);
}

// Position and alignment are shared encoders and ignore the page mode flag.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendEscPos(commandBuffer(), position);
}

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendAlignment(int64_t position) {
    SCBAlignment::appendEscPos(commandBuffer(), position);
}

// The list is passed whole and in the caller's order, an empty one included; any handling of its
// length is left to the mobile encoder.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendHorizontalTabPosition(
    const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendEscPosMobile(commandBuffer(), positions);
}

// The action is a signed value passed on as given, without a check or a default here.
template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendCutPaper(int64_t action) {
    SCBCutPaper::appendEscPosMobile(commandBuffer(), action);
}

// The second value is a time here and a repeat count in appendSound, though both methods have the
// same signature.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendEscPosMobile(commandBuffer(), channel, time);
}

template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendEscPosMobile(commandBuffer(), channel, repeat);
}

// Uses the mobile encoder for every type value; no type is filtered out at this level.
template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendBlackMark(int64_t type) {
    SCBBlackMark::appendEscPosMobile(commandBuffer(), type);
}

template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::beginPageMode(const SCBRect& rect,
                                                                int64_t rotation) {
    SCBBeginPageMode::appendEscPos(commandBuffer(), rect, rotation);
    // Set once the begin command is in the buffer, so that bitmaps added from now on are encoded
    // for the page. The begin and end commands themselves are the shared ones.
    language().setPageMode(true);
}

template <> void SCBLanguageBuilder<EscPosMobileBuilderImpl>::endPageMode() {
    SCBEndPageMode::appendEscPos(commandBuffer());
    // Returns bitmaps to the form used outside a page. An end without a begin still appends its
    // command and leaves the flag false.
    language().setPageMode(false);
}

// Meant for use between beginPageMode and endPageMode, but the flag is not checked, so the command
// is appended at any time.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendPageModeVerticalAbsolutePosition(
    int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendEscPos(commandBuffer(), position);
}

// Appends a rotation without touching the flag or the area given to beginPageMode.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendEscPos(commandBuffer(), rotation);
}

// Barcode, PDF417 and QR code all go to mobile encoders. The data is passed by reference as raw
// bytes and each symbol is appended in a single call.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendBarcodeData(const platform::Bytes& data,
                                                                    uint64_t symbology,
                                                                    uint64_t width, int64_t height,
                                                                    bool hri) {
    SCBBarcode::appendEscPosMobile(commandBuffer(), data, symbology, width, height, hri);
}

// The order of the five numbers is the encoder's order; as integer types convert to each other, a
// mix-up would not be caught when compiling.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendPdf417Data(const platform::Bytes& data,
                                                                   int64_t line, int64_t column,
                                                                   uint64_t level, int64_t module,
                                                                   int64_t aspect) {
    SCBPdf417::appendEscPosMobile(commandBuffer(), data, line, column, level, module, aspect);
}

// Model and level are unsigned selectors and the cell size is signed; all three go on unchanged.
template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendQrCodeData(const platform::Bytes& data,
                                                                   uint64_t model, uint64_t level,
                                                                   int64_t cell) {
    SCBQrCode::appendEscPosMobile(commandBuffer(), data, model, level, cell);
}

template <>
void SCBLanguageBuilder<EscPosMobileBuilderImpl>::appendBitmap(const SCBBitmapConverter& converter,
                                                               int64_t position, bool compression) {
    // One mobile encoder serves both modes and gets the flag as its last argument, next to the
    // compression switch. Both are bool, so swapping them would compile: with compression true
    // outside a page, the encoder would be told the opposite of each. The flag is read now, so a
    // page begun later does not change this image.
    SCBBitmap::appendEscPosMobile(commandBuffer(), converter, position, compression,
                                  language().pageMode());
}
