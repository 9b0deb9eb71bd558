#pragma once

#include "printer-extension/graphics/ISIBBarcodeBuilder.h"

#include <optional>
#include <string>

// NW-7 (Codabar); the start and stop characters A..D are part of the caller's data.
class Nw7BuilderImpl : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;

    void createImage(const platform::Bytes& data, uint64_t width) override;
    static std::optional<std::string> createElementString(const platform::Bytes& data);
};
