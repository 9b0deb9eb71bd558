#pragma once

#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include <optional>
#include <string>

// JAN-8 (EAN-8) from 7 digits, or 8 whose last is replaced by the computed check digit.
class Jan8BuilderImpl : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;

    void createImage(const platform::Bytes& data, uint64_t width) override;
    // 8 digit bytes to 67 modules; none when a byte is not a digit.
    static std::optional<std::string> createElementString(const platform::Bytes& digits);
};
