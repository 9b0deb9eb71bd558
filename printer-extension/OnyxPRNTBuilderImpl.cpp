/*
 * Implements the OnyxPRNT commands by passing each call to a static encoder along with
 * commandBuffer(). Most encoders are the plain Onyx ones; logo and black mark have OnyxPRNT forms.
 * Beside the buffer, the builder keeps pageMode_, which follows the page-mode commands so that the
 * raster form of an image can be chosen to match. The flag reflects the calls made on this
 * builder, not anything read back from the printer.
 */
#include "printer-extension/OnyxPRNTBuilderImpl.h"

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

// A new document starts outside page mode, so a flag left over from an earlier, unfinished page
// must not carry over and pick the wrong raster form for its first image.
void OnyxPRNTBuilderImpl::beginDocument() {
    SCBBeginDocument::appendOnyx(commandBuffer());
    pageMode_ = false;
}

// Leaves pageMode_ as it is; the next beginDocument clears it.
void OnyxPRNTBuilderImpl::endDocument() {
    SCBEndDocument::appendOnyx(commandBuffer());
}

void OnyxPRNTBuilderImpl::appendInitialization(uint64_t type) {
    SCBInitialization::appendOnyx(commandBuffer(), type);
    // Initialization counts as leaving page mode, whichever type is passed, so the flag is cleared
    // even if endPageMode was never called.
    pageMode_ = false;
}

void OnyxPRNTBuilderImpl::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendOnyx(commandBuffer(), type);
}

void OnyxPRNTBuilderImpl::appendCodePage(uint64_t type) {
    SCBCodePage::appendOnyx(commandBuffer(), type);
}

void OnyxPRNTBuilderImpl::appendInternational(uint64_t type) {
    SCBInternational::appendOnyx(commandBuffer(), type);
}

void OnyxPRNTBuilderImpl::appendLineFeed() {
    SCBLineFeed::appendOnyx(commandBuffer());
}

void OnyxPRNTBuilderImpl::appendLineFeed(int64_t line) {
    SCBLineFeed::appendOnyx(commandBuffer(), line);
}

void OnyxPRNTBuilderImpl::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendOnyx(commandBuffer(), unit);
}

void OnyxPRNTBuilderImpl::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendOnyx(commandBuffer(), space);
}

void OnyxPRNTBuilderImpl::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendOnyx(commandBuffer(), lineSpace);
}

void OnyxPRNTBuilderImpl::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendOnyx(commandBuffer(), emphasis);
}

void OnyxPRNTBuilderImpl::appendInvert(bool invert) {
    SCBInvert::appendOnyx(commandBuffer(), invert);
}

void OnyxPRNTBuilderImpl::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendOnyx(commandBuffer(), width, height);
}

void OnyxPRNTBuilderImpl::appendUnderLine(bool underLine) {
    SCBUnderLine::appendOnyx(commandBuffer(), underLine);
}

// The OnyxPRNT logo form, not the plain Onyx one that the OnyxLine builder uses.
void OnyxPRNTBuilderImpl::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendOnyxPRNT(commandBuffer(), size, number);
}

void OnyxPRNTBuilderImpl::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendOnyx(commandBuffer(), position);
}

void OnyxPRNTBuilderImpl::appendAlignment(int64_t position) {
    SCBAlignment::appendOnyx(commandBuffer(), position);
}

void OnyxPRNTBuilderImpl::appendHorizontalTabPosition(const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendOnyx(commandBuffer(), positions);
}

void OnyxPRNTBuilderImpl::appendCutPaper(int64_t action) {
    SCBCutPaper::appendOnyx(commandBuffer(), action);
}

void OnyxPRNTBuilderImpl::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendOnyx(commandBuffer(), channel, time);
}

void OnyxPRNTBuilderImpl::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendOnyx(commandBuffer(), channel, repeat);
}

// Like the logo, this has a form of its own, so it can't be switched to appendOnyx for uniformity.
void OnyxPRNTBuilderImpl::appendBlackMark(int64_t type) {
    SCBBlackMark::appendOnyxPRNT(commandBuffer(), type);
}

void OnyxPRNTBuilderImpl::beginPageMode(const SCBRect& rect, int64_t rotation) {
    SCBBeginPageMode::appendOnyx(commandBuffer(), rect, rotation);
    // A flag and not a depth count: after two beginPageMode calls, a single endPageMode sets it
    // back to false.
    pageMode_ = true;
}

// Writes the end command even when the flag is already false, so an unmatched call still adds to
// the buffer.
void OnyxPRNTBuilderImpl::endPageMode() {
    SCBEndPageMode::appendOnyx(commandBuffer());
    pageMode_ = false;
}

// The flag isn't consulted, so the command is appended outside page mode too.
void OnyxPRNTBuilderImpl::appendPageModeVerticalAbsolutePosition(int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendOnyx(commandBuffer(), position);
}

void OnyxPRNTBuilderImpl::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendOnyx(commandBuffer(), rotation);
}
