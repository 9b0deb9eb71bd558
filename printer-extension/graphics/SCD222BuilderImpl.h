#pragma once

#include "printer-extension/graphics/ISDCBBuilder.h"

// The customer display of 20 columns by 2 lines, or a bitmap of 160 x 40 dots.
class SCD222BuilderImpl : public ISDCBBuilder {
public:
    static constexpr int64_t kBitmapWidth = 160;
    static constexpr int64_t kBitmapHeight = 40;

    void appendBackSpace() override;
    void appendHorizontalTab() override;
    void appendLineFeed() override;
    void appendCarriageReturn() override;
    // The image stretched to 160 x 40: 1B 20 and 800 bytes, column by column, five bytes a column
    // from the top; a cleared bit is a black dot. Nothing for an image that cannot be drawn.
    void appendBitmap(cairo_surface_t* image, bool diffusion) override;
    void appendInternational(int64_t type) override;
    void appendCodePage(int64_t type) override;
    void appendDeleteToEndOfLine() override;
    void appendClearScreen() override;
    void appendHomePosition() override;
    void appendTurnOn(bool on) override;
    // Column 1..20 and line 1..2; anything else becomes 1.
    void appendSpecifiedPosition(int32_t x, int32_t y) override;
    void appendCursorMode(int64_t mode) override;
    void appendContrastMode(int64_t contrast) override;
    void appendUserDefinedCharacter(int32_t index, int32_t code,
                                    const std::array<uint8_t, 16>& font) override;
    void appendUserDefinedDbcsCharacter(int32_t index, int32_t code,
                                        const std::array<uint8_t, 32>& font) override;
};
