#pragma once

#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include <optional>
#include <string>

// Code 39 with the start and stop "*" added; the 43 characters of the symbology only.
class Code39BuilderImpl : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;

    void createImage(const platform::Bytes& data, uint64_t width) override;
    static std::optional<std::string> createElementString(const platform::Bytes& data);
};
