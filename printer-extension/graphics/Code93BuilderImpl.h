#pragma once

#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include <optional>
#include <string>

// Code 93 in full ASCII (bytes 00..7F), with both check characters.
class Code93BuilderImpl : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;

    void createImage(const platform::Bytes& data, uint64_t width) override;
    // Symbol values: start, the full-ASCII values of the data, checks C and K, stop.
    static std::optional<platform::Bytes> createBarcodeData(const platform::Bytes& data);
    static std::optional<std::string> createElementString(const platform::Bytes& values);
};
