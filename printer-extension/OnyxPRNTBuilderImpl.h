#pragma once

#include "printer-extension/SCBLanguageBuilder.h"

// OnyxPRNT commands. Inside page mode images take the OnyxLine raster form.
class OnyxPRNTBuilderImpl : public SCBLanguageBuilder<OnyxPRNTBuilderImpl> {
public:
    bool pageMode() const { return pageMode_; }
    void setPageMode(bool pageMode) { pageMode_ = pageMode; }

private:
    bool pageMode_ = false;
};
