#pragma once

#include "printer-extension/SCBLanguageBuilder.h"

#include <cstdint>

// OnyxGraphic commands, for printers driven in raster mode only: text never reaches
// them (appendByte/appendData/appendBytes append nothing; the raw forms still do), and symbols
// are drawn as images.
class OnyxGraphicBuilderImpl : public SCBLanguageBuilder<OnyxGraphicBuilderImpl> {
public:
    // Symbols are drawn as raster at the given dot position: the language has no position
    // command of its own.
    void appendBarcodeDataWithAbsolutePosition(const platform::Bytes& data, uint64_t symbology,
                                               uint64_t width, int64_t height, bool hri,
                                               int64_t position) override;
    void appendPdf417DataWithAbsolutePosition(const platform::Bytes& data, int64_t line,
                                              int64_t column, uint64_t level, int64_t module,
                                              int64_t aspect, int64_t position) override;
    void appendQrCodeDataWithAbsolutePosition(const platform::Bytes& data, uint64_t model,
                                              uint64_t level, int64_t cell,
                                              int64_t position) override;

    void appendByte(uint8_t data) override;
    void appendData(const platform::Bytes& data) override;
    void appendBytes(const uint8_t* bytes, uint64_t length) override;
};
