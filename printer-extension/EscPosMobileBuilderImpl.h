#pragma once

#include "printer-extension/SCBLanguageBuilder.h"

// ESC/POS mobile commands of portable printers: no fonts, tabs, drawer, buzzer or
// black mark.
class EscPosMobileBuilderImpl : public SCBLanguageBuilder<EscPosMobileBuilderImpl> {
public:
    bool pageMode() const { return pageMode_; }
    void setPageMode(bool pageMode) { pageMode_ = pageMode; }

private:
    bool pageMode_ = false;
};
