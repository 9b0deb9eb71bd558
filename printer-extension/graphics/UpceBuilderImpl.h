#pragma once

#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include <optional>
#include <string>

// UPC-E (number system 0), made from the UPC-A number it stands for.
class UpceBuilderImpl : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;

    void createImage(const platform::Bytes& data, uint64_t width) override;
    // 11 or 12 UPC-A digits to the six UPC-E digits and the check digit; none when the number has
    // no UPC-E form.
    static std::optional<platform::Bytes> createBarcodeData(const platform::Bytes& upca);
    // The seven bytes above to 51 modules; none when one of the six is not a digit.
    static std::optional<std::string> createElementString(const platform::Bytes& upce);
};
