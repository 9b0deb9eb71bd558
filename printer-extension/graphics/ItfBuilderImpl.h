#pragma once

#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include <optional>
#include <string>

// Interleaved 2 of 5; an odd number of digits gets a leading "0".
class ItfBuilderImpl : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;

    void createImage(const platform::Bytes& data, uint64_t width) override;
    static std::optional<std::string> createElementString(const platform::Bytes& digits);
};
