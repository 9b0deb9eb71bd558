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

void EscPosMobileBuilderImpl::beginDocument() {
    SCBBeginDocument::appendEscPosMobile(commandBuffer());
    pageMode_ = false;
}

void EscPosMobileBuilderImpl::endDocument() {
    SCBEndDocument::appendEscPos(commandBuffer());
}

void EscPosMobileBuilderImpl::appendInitialization(uint64_t type) {
    SCBInitialization::appendEscPosMobile(commandBuffer(), type);
    pageMode_ = false;
}

void EscPosMobileBuilderImpl::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendEscPosMobile(commandBuffer(), type);
}

void EscPosMobileBuilderImpl::appendCodePage(uint64_t type) {
    SCBCodePage::appendEscPosMobile(commandBuffer(), type);
}

void EscPosMobileBuilderImpl::appendInternational(uint64_t type) {
    SCBInternational::appendEscPosMobile(commandBuffer(), type);
}

void EscPosMobileBuilderImpl::appendLineFeed() {
    SCBLineFeed::appendEscPos(commandBuffer());
}

void EscPosMobileBuilderImpl::appendLineFeed(int64_t line) {
    SCBLineFeed::appendEscPos(commandBuffer(), line);
}

void EscPosMobileBuilderImpl::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendEscPosMobile(commandBuffer(), unit);
}

void EscPosMobileBuilderImpl::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendEscPos(commandBuffer(), space);
}

void EscPosMobileBuilderImpl::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendEscPosMobile(commandBuffer(), lineSpace);
}

void EscPosMobileBuilderImpl::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendEscPos(commandBuffer(), emphasis);
}

void EscPosMobileBuilderImpl::appendInvert(bool invert) {
    SCBInvert::appendEscPos(commandBuffer(), invert);
}

void EscPosMobileBuilderImpl::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendEscPos(commandBuffer(), width, height);
}

void EscPosMobileBuilderImpl::appendUnderLine(bool underLine) {
    SCBUnderLine::appendEscPosMobile(commandBuffer(), underLine);
}

void EscPosMobileBuilderImpl::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendEscPosMobile(commandBuffer(), size, number);
}

void EscPosMobileBuilderImpl::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendEscPos(commandBuffer(), position);
}

void EscPosMobileBuilderImpl::appendAlignment(int64_t position) {
    SCBAlignment::appendEscPos(commandBuffer(), position);
}

void EscPosMobileBuilderImpl::appendHorizontalTabPosition(const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendEscPosMobile(commandBuffer(), positions);
}

void EscPosMobileBuilderImpl::appendCutPaper(int64_t action) {
    SCBCutPaper::appendEscPosMobile(commandBuffer(), action);
}

void EscPosMobileBuilderImpl::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendEscPosMobile(commandBuffer(), channel, time);
}

void EscPosMobileBuilderImpl::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendEscPosMobile(commandBuffer(), channel, repeat);
}

void EscPosMobileBuilderImpl::appendBlackMark(int64_t type) {
    SCBBlackMark::appendEscPosMobile(commandBuffer(), type);
}

void EscPosMobileBuilderImpl::beginPageMode(const SCBRect& rect, int64_t rotation) {
    SCBBeginPageMode::appendEscPos(commandBuffer(), rect, rotation);
    pageMode_ = true;
}

void EscPosMobileBuilderImpl::endPageMode() {
    SCBEndPageMode::appendEscPos(commandBuffer());
    pageMode_ = false;
}

void EscPosMobileBuilderImpl::appendPageModeVerticalAbsolutePosition(int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendEscPos(commandBuffer(), position);
}

void EscPosMobileBuilderImpl::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendEscPos(commandBuffer(), rotation);
}
