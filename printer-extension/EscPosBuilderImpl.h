#pragma once

#include "printer-extension/SCBLanguageBuilder.h"

// ESC/POS commands. Inside page mode images take the page-mode raster form.
class EscPosBuilderImpl : public SCBLanguageBuilder<EscPosBuilderImpl> {
public:
    bool pageMode() const { return pageMode_; }
    void setPageMode(bool pageMode) { pageMode_ = pageMode; }

private:
    bool pageMode_ = false;
};
