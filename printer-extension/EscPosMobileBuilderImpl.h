#pragma once

#include "printer-extension/ISCBBuilder.h"

#include <cstdint>
#include <vector>

// ESC/POS mobile commands of portable printers: no fonts, tabs, drawer, buzzer or
// black mark.
class EscPosMobileBuilderImpl : public ISCBBuilder {
public:
    using ISCBBuilder::appendBitmap;
    using ISCBBuilder::appendPeripheral;
    using ISCBBuilder::appendSound;

    void beginDocument() override;
    void endDocument() override;
    void appendInitialization(uint64_t type) override;
    void appendFontStyle(uint64_t type) override;
    void appendCodePage(uint64_t type) override;
    void appendInternational(uint64_t type) override;
    void appendLineFeed() override;
    void appendLineFeed(int64_t line) override;
    void appendUnitFeed(int64_t unit) override;
    void appendCharacterSpace(int64_t space) override;
    void appendLineSpace(int64_t lineSpace) override;
    void appendEmphasis(bool emphasis) override;
    void appendInvert(bool invert) override;
    void appendMultiple(int64_t width, int64_t height) override;
    void appendUnderLine(bool underLine) override;
    void appendLogo(uint64_t size, int64_t number) override;
    void appendAbsolutePosition(int64_t position) override;
    void appendAlignment(int64_t position) override;
    void appendHorizontalTabPosition(const std::vector<int64_t>& positions) override;
    void appendCutPaper(int64_t action) override;
    void appendPeripheral(int64_t channel, int64_t time) override;
    void appendSound(int64_t channel, int64_t repeat) override;
    void appendBlackMark(int64_t type) override;
    void beginPageMode(const SCBRect& rect, int64_t rotation) override;
    void endPageMode() override;
    void appendPageModeVerticalAbsolutePosition(int64_t position) override;
    void appendPageModeRotation(int64_t rotation) override;

    bool pageMode() const { return pageMode_; }
    void setPageMode(bool pageMode) { pageMode_ = pageMode; }

private:
    bool pageMode_ = false;
};
