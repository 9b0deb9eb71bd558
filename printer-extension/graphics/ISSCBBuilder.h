#pragma once

#include "printer-extension/graphics/PassThroughBuilder.h"

// Base of the scale command builders; the scale operations append nothing here.
class ISSCBBuilder : public PassThroughBuilder {
public:
    ISSCBBuilder() : PassThroughBuilder(0x50, "scale pass-through frame") {}

    virtual void appendZeroClear() {}
    virtual void appendUnitChange() {}
};
