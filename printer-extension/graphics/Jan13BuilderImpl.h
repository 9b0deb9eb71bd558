#pragma once

#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include <optional>
#include <string>

// JAN-13 (EAN-13) from 12 digits, or 13 whose last is replaced by the computed check digit.
class Jan13BuilderImpl : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;

    void createImage(const platform::Bytes& data, uint64_t width) override;
    // 13 digit bytes to 95 modules; none when a byte of positions 2..13 is not a digit.
    static std::optional<std::string> createElementString(const platform::Bytes& digits);
};
