#pragma once

#include "printer-extension/graphics/PassThroughBuilder.h"

#include <array>
#include <cairo.h>
#include <cstdint>

// Base of the customer-display command builders; the display operations append nothing here.
class ISDCBBuilder : public PassThroughBuilder {
public:
    ISDCBBuilder() : PassThroughBuilder(0x40, "display pass-through frame") {}

    virtual void appendBackSpace() {}
    virtual void appendHorizontalTab() {}
    virtual void appendLineFeed() {}
    virtual void appendCarriageReturn() {}
    virtual void appendBitmap(cairo_surface_t* /*image*/, bool /*diffusion*/) {}
    virtual void appendInternational(int64_t /*type*/) {}
    virtual void appendCodePage(int64_t /*type*/) {}
    virtual void appendDeleteToEndOfLine() {}
    virtual void appendClearScreen() {}
    virtual void appendHomePosition() {}
    virtual void appendTurnOn(bool /*on*/) {}
    virtual void appendSpecifiedPosition(int32_t /*x*/, int32_t /*y*/) {}
    virtual void appendCursorMode(int64_t /*mode*/) {}
    virtual void appendContrastMode(int64_t /*contrast*/) {}
    virtual void appendUserDefinedCharacter(int32_t /*index*/, int32_t /*code*/,
                                            const std::array<uint8_t, 16>& /*font*/) {}
    virtual void appendUserDefinedDbcsCharacter(int32_t /*index*/, int32_t /*code*/,
                                                const std::array<uint8_t, 32>& /*font*/) {}
};
