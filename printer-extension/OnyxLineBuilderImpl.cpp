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

void OnyxLineBuilderImpl::beginDocument() {
    SCBBeginDocument::appendOnyx(commandBuffer());
}

void OnyxLineBuilderImpl::endDocument() {
    SCBEndDocument::appendOnyx(commandBuffer());
}

void OnyxLineBuilderImpl::appendInitialization(uint64_t type) {
    SCBInitialization::appendOnyx(commandBuffer(), type);
}

void OnyxLineBuilderImpl::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendOnyx(commandBuffer(), type);
}

void OnyxLineBuilderImpl::appendCodePage(uint64_t type) {
    SCBCodePage::appendOnyx(commandBuffer(), type);
}

void OnyxLineBuilderImpl::appendInternational(uint64_t type) {
    SCBInternational::appendOnyx(commandBuffer(), type);
}

void OnyxLineBuilderImpl::appendLineFeed() {
    SCBLineFeed::appendOnyx(commandBuffer());
}

void OnyxLineBuilderImpl::appendLineFeed(int64_t line) {
    SCBLineFeed::appendOnyx(commandBuffer(), line);
}

void OnyxLineBuilderImpl::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendOnyx(commandBuffer(), unit);
}

void OnyxLineBuilderImpl::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendOnyx(commandBuffer(), space);
}

void OnyxLineBuilderImpl::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendOnyx(commandBuffer(), lineSpace);
}

void OnyxLineBuilderImpl::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendOnyx(commandBuffer(), emphasis);
}

void OnyxLineBuilderImpl::appendInvert(bool invert) {
    SCBInvert::appendOnyx(commandBuffer(), invert);
}

void OnyxLineBuilderImpl::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendOnyx(commandBuffer(), width, height);
}

void OnyxLineBuilderImpl::appendUnderLine(bool underLine) {
    SCBUnderLine::appendOnyx(commandBuffer(), underLine);
}

void OnyxLineBuilderImpl::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendOnyx(commandBuffer(), size, number);
}

void OnyxLineBuilderImpl::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendOnyx(commandBuffer(), position);
}

void OnyxLineBuilderImpl::appendAlignment(int64_t position) {
    SCBAlignment::appendOnyx(commandBuffer(), position);
}

void OnyxLineBuilderImpl::appendHorizontalTabPosition(const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendOnyx(commandBuffer(), positions);
}

void OnyxLineBuilderImpl::appendCutPaper(int64_t action) {
    SCBCutPaper::appendOnyx(commandBuffer(), action);
}

void OnyxLineBuilderImpl::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendOnyx(commandBuffer(), channel, time);
}

void OnyxLineBuilderImpl::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendOnyx(commandBuffer(), channel, repeat);
}

void OnyxLineBuilderImpl::appendBlackMark(int64_t type) {
    SCBBlackMark::appendOnyx(commandBuffer(), type);
}

void OnyxLineBuilderImpl::beginPageMode(const SCBRect& rect, int64_t rotation) {
    SCBBeginPageMode::appendOnyx(commandBuffer(), rect, rotation);
}

void OnyxLineBuilderImpl::endPageMode() {
    SCBEndPageMode::appendOnyx(commandBuffer());
}

void OnyxLineBuilderImpl::appendPageModeVerticalAbsolutePosition(int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendOnyx(commandBuffer(), position);
}

void OnyxLineBuilderImpl::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendOnyx(commandBuffer(), rotation);
}
