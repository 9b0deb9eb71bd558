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

void EscPosBuilderImpl::beginDocument() {
    SCBBeginDocument::appendEscPos(commandBuffer());
    pageMode_ = false;
}

void EscPosBuilderImpl::endDocument() {
    SCBEndDocument::appendEscPos(commandBuffer());
}

void EscPosBuilderImpl::appendInitialization(uint64_t type) {
    SCBInitialization::appendEscPos(commandBuffer(), type);
    pageMode_ = false;
}

void EscPosBuilderImpl::appendFontStyle(uint64_t type) {
    SCBFontStyle::appendEscPos(commandBuffer(), type);
}

void EscPosBuilderImpl::appendCodePage(uint64_t type) {
    SCBCodePage::appendEscPos(commandBuffer(), type);
}

void EscPosBuilderImpl::appendInternational(uint64_t type) {
    SCBInternational::appendEscPos(commandBuffer(), type);
}

void EscPosBuilderImpl::appendLineFeed() {
    SCBLineFeed::appendEscPos(commandBuffer());
}

void EscPosBuilderImpl::appendLineFeed(int64_t line) {
    SCBLineFeed::appendEscPos(commandBuffer(), line);
}

void EscPosBuilderImpl::appendUnitFeed(int64_t unit) {
    SCBUnitFeed::appendEscPos(commandBuffer(), unit);
}

void EscPosBuilderImpl::appendCharacterSpace(int64_t space) {
    SCBCharacterSpace::appendEscPos(commandBuffer(), space);
}

void EscPosBuilderImpl::appendLineSpace(int64_t lineSpace) {
    SCBLineSpace::appendEscPos(commandBuffer(), lineSpace);
}

void EscPosBuilderImpl::appendEmphasis(bool emphasis) {
    SCBEmphasis::appendEscPos(commandBuffer(), emphasis);
}

void EscPosBuilderImpl::appendInvert(bool invert) {
    SCBInvert::appendEscPos(commandBuffer(), invert);
}

void EscPosBuilderImpl::appendMultiple(int64_t width, int64_t height) {
    SCBMultiple::appendEscPos(commandBuffer(), width, height);
}

void EscPosBuilderImpl::appendUnderLine(bool underLine) {
    SCBUnderLine::appendEscPos(commandBuffer(), underLine);
}

void EscPosBuilderImpl::appendLogo(uint64_t size, int64_t number) {
    SCBLogo::appendEscPos(commandBuffer(), size, number);
}

void EscPosBuilderImpl::appendAbsolutePosition(int64_t position) {
    SCBAbsolutePosition::appendEscPos(commandBuffer(), position);
}

void EscPosBuilderImpl::appendAlignment(int64_t position) {
    SCBAlignment::appendEscPos(commandBuffer(), position);
}

void EscPosBuilderImpl::appendHorizontalTabPosition(const std::vector<int64_t>& positions) {
    SCBHorizontalTabPosition::appendEscPos(commandBuffer(), positions);
}

void EscPosBuilderImpl::appendCutPaper(int64_t action) {
    SCBCutPaper::appendEscPos(commandBuffer(), action);
}

void EscPosBuilderImpl::appendPeripheral(int64_t channel, int64_t time) {
    SCBPeripheral::appendEscPos(commandBuffer(), channel, time);
}

void EscPosBuilderImpl::appendSound(int64_t channel, int64_t repeat) {
    SCBSound::appendEscPos(commandBuffer(), channel, repeat);
}

void EscPosBuilderImpl::appendBlackMark(int64_t type) {
    SCBBlackMark::appendEscPos(commandBuffer(), type);
}

void EscPosBuilderImpl::beginPageMode(const SCBRect& rect, int64_t rotation) {
    SCBBeginPageMode::appendEscPos(commandBuffer(), rect, rotation);
    pageMode_ = true;
}

void EscPosBuilderImpl::endPageMode() {
    SCBEndPageMode::appendEscPos(commandBuffer());
    pageMode_ = false;
}

void EscPosBuilderImpl::appendPageModeVerticalAbsolutePosition(int64_t position) {
    SCBPageModeVerticalAbsolutePosition::appendEscPos(commandBuffer(), position);
}

void EscPosBuilderImpl::appendPageModeRotation(int64_t rotation) {
    SCBPageModeRotation::appendEscPos(commandBuffer(), rotation);
}
