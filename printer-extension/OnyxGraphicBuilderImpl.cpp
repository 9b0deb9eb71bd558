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

void OnyxGraphicBuilderImpl::beginDocument() {
    SCBBeginDocument::appendOnyxGraphic(commandBuffer());
}

void OnyxGraphicBuilderImpl::endDocument() {
    SCBEndDocument::appendOnyxGraphic(commandBuffer());
}

void OnyxGraphicBuilderImpl::appendInitialization(uint64_t type) {
    SCBInitialization::appendOnyxGraphic(commandBuffer(), type);
}

void OnyxGraphicBuilderImpl::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendOnyxGraphic(commandBuffer(), type);
}

void OnyxGraphicBuilderImpl::appendCodePage(uint64_t type) {
    SCBCodePage::appendOnyxGraphic(commandBuffer(), type);
}

void OnyxGraphicBuilderImpl::appendInternational(uint64_t type) {
    SCBInternational::appendOnyxGraphic(commandBuffer(), type);
}

void OnyxGraphicBuilderImpl::appendLineFeed() {
    SCBLineFeed::appendOnyxGraphic(commandBuffer());
}

void OnyxGraphicBuilderImpl::appendLineFeed(int64_t line) {
    SCBLineFeed::appendOnyxGraphic(commandBuffer(), line);
}

void OnyxGraphicBuilderImpl::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendOnyxGraphic(commandBuffer(), unit);
}

void OnyxGraphicBuilderImpl::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendOnyxGraphic(commandBuffer(), space);
}

void OnyxGraphicBuilderImpl::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendOnyxGraphic(commandBuffer(), lineSpace);
}

void OnyxGraphicBuilderImpl::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendOnyxGraphic(commandBuffer(), emphasis);
}

void OnyxGraphicBuilderImpl::appendInvert(bool invert) {
    SCBInvert::appendOnyxGraphic(commandBuffer(), invert);
}

void OnyxGraphicBuilderImpl::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendOnyxGraphic(commandBuffer(), width, height);
}

void OnyxGraphicBuilderImpl::appendUnderLine(bool underLine) {
    SCBUnderLine::appendOnyxGraphic(commandBuffer(), underLine);
}

void OnyxGraphicBuilderImpl::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendOnyxGraphic(commandBuffer(), size, number);
}

void OnyxGraphicBuilderImpl::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendOnyxGraphic(commandBuffer(), position);
}

void OnyxGraphicBuilderImpl::appendAlignment(int64_t position) {
    SCBAlignment::appendOnyxGraphic(commandBuffer(), position);
}

void OnyxGraphicBuilderImpl::appendHorizontalTabPosition(const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendOnyxGraphic(commandBuffer(), positions);
}

void OnyxGraphicBuilderImpl::appendCutPaper(int64_t action) {
    SCBCutPaper::appendOnyxGraphic(commandBuffer(), action);
}

void OnyxGraphicBuilderImpl::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendOnyx(commandBuffer(), channel, time);
}

void OnyxGraphicBuilderImpl::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendOnyx(commandBuffer(), channel, repeat);
}

void OnyxGraphicBuilderImpl::appendBlackMark(int64_t type) {
    SCBBlackMark::appendOnyxGraphic(commandBuffer(), type);
}

void OnyxGraphicBuilderImpl::beginPageMode(const SCBRect& rect, int64_t rotation) {
    SCBBeginPageMode::appendOnyxGraphic(commandBuffer(), rect, rotation);
}

void OnyxGraphicBuilderImpl::endPageMode() {
    SCBEndPageMode::appendOnyxGraphic(commandBuffer());
}

void OnyxGraphicBuilderImpl::appendPageModeVerticalAbsolutePosition(int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendOnyxGraphic(commandBuffer(), position);
}

void OnyxGraphicBuilderImpl::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendOnyxGraphic(commandBuffer(), rotation);
}

void OnyxGraphicBuilderImpl::appendByte(uint8_t) {}

void OnyxGraphicBuilderImpl::appendData(const platform::Bytes&) {}

void OnyxGraphicBuilderImpl::appendBytes(const uint8_t*, uint64_t) {}
