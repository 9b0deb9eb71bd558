#pragma once

#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include <optional>
#include <string>

// UPC-A from 11 digits, or 12 whose last is replaced by the computed check digit. The text shows
// the 11 digits only.
class UpcaBuilderImpl : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;

    void createImage(const platform::Bytes& data, uint64_t width) override;
    // 12 digit bytes to 95 modules; none when a byte is not a digit.
    static std::optional<std::string> createElementString(const platform::Bytes& digits);
};
