#pragma once

#include "printer-extension/graphics/ISSCBBuilder.h"

// The commands of APS scales.
class APSBuilderImpl : public ISSCBBuilder {
public:
    void appendZeroClear() override;
    void appendUnitChange() override;
    void appendWeightRequest();
};
