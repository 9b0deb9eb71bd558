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

void OnyxDotImpactBuilderImpl::beginDocument() {
    SCBBeginDocument::appendOnyx(commandBuffer());
}

void OnyxDotImpactBuilderImpl::endDocument() {
    SCBEndDocument::appendOnyx(commandBuffer());
}

void OnyxDotImpactBuilderImpl::appendInitialization(uint64_t type) {
    SCBInitialization::appendOnyx(commandBuffer(), type);
}

void OnyxDotImpactBuilderImpl::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendOnyxDotImpact(commandBuffer(), type);
}

void OnyxDotImpactBuilderImpl::appendCodePage(uint64_t type) {
    SCBCodePage::appendOnyxDotImpact(commandBuffer(), type);
}

void OnyxDotImpactBuilderImpl::appendInternational(uint64_t type) {
    SCBInternational::appendOnyx(commandBuffer(), type);
}

void OnyxDotImpactBuilderImpl::appendLineFeed() {
    SCBLineFeed::appendOnyx(commandBuffer());
}

void OnyxDotImpactBuilderImpl::appendLineFeed(int64_t line) {
    SCBLineFeed::appendOnyx(commandBuffer(), line);
}

void OnyxDotImpactBuilderImpl::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendOnyx(commandBuffer(), unit);
}

void OnyxDotImpactBuilderImpl::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendOnyxDotImpact(commandBuffer(), space);
}

void OnyxDotImpactBuilderImpl::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendOnyxDotImpact(commandBuffer(), lineSpace);
}

void OnyxDotImpactBuilderImpl::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendOnyx(commandBuffer(), emphasis);
}

void OnyxDotImpactBuilderImpl::appendInvert(bool invert) {
    SCBInvert::appendOnyx(commandBuffer(), invert);
}

void OnyxDotImpactBuilderImpl::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendOnyxDotImpact(commandBuffer(), width, height);
}

void OnyxDotImpactBuilderImpl::appendUnderLine(bool underLine) {
    SCBUnderLine::appendOnyx(commandBuffer(), underLine);
}

void OnyxDotImpactBuilderImpl::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendOnyx(commandBuffer(), size, number);
}

void OnyxDotImpactBuilderImpl::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendOnyx(commandBuffer(), position);
}

void OnyxDotImpactBuilderImpl::appendAlignment(int64_t position) {
    SCBAlignment::appendOnyx(commandBuffer(), position);
}

void OnyxDotImpactBuilderImpl::appendHorizontalTabPosition(const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendOnyxDotImpact(commandBuffer(), positions);
}

void OnyxDotImpactBuilderImpl::appendCutPaper(int64_t action) {
    SCBCutPaper::appendOnyx(commandBuffer(), action);
}

void OnyxDotImpactBuilderImpl::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendOnyx(commandBuffer(), channel, time);
}

void OnyxDotImpactBuilderImpl::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendOnyx(commandBuffer(), channel, repeat);
}

void OnyxDotImpactBuilderImpl::appendBlackMark(int64_t type) {
    SCBBlackMark::appendOnyx(commandBuffer(), type);
}

void OnyxDotImpactBuilderImpl::beginPageMode(const SCBRect& rect, int64_t rotation) {
    SCBBeginPageMode::appendOnyxDotImpact(commandBuffer(), rect, rotation);
}

void OnyxDotImpactBuilderImpl::endPageMode() {
    SCBEndPageMode::appendOnyxDotImpact(commandBuffer());
}

void OnyxDotImpactBuilderImpl::appendPageModeVerticalAbsolutePosition(int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendOnyxDotImpact(commandBuffer(), position);
}

void OnyxDotImpactBuilderImpl::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendOnyxDotImpact(commandBuffer(), rotation);
}
