#pragma once

#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include <optional>
#include <string>

// Code 128 from data in the brace notation ({A, {B or {C first).
class Code128BuilderImpl : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;

    void createImage(const platform::Bytes& data, uint64_t width) override;
    // Symbol values from data in the Code 128 brace notation, check value and stop included.
    static std::optional<platform::Bytes> createBarcodeData(const platform::Bytes& data);
    static platform::Bytes createHriData(const platform::Bytes& data);
    static std::optional<std::string> createElementString(const platform::Bytes& values);
};
