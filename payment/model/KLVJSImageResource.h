#pragma once

#include "payment/model/JSONRecord.h"

#include "platform/foundation/URL.h"

#include <optional>
#include <string>

namespace payment {

// One picture at up to three pixel densities; the address chosen suits the main screen.
class KLVJSImageResource : public JSONRecord<KLVJSImageResource> {
public:
    static constexpr const char* kClassName = "KLVJSImageResource";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> urlString1x() const { return stringValue("urlString1x"); }
    std::optional<std::string> urlString2x() const { return stringValue("urlString2x"); }
    std::optional<std::string> urlString3x() const { return stringValue("urlString3x"); }

    std::optional<std::string> urlStringResolutionStandard() const { return urlString1x(); }
    std::optional<std::string> urlStringResolutionRetina() const;
    std::optional<std::string> urlStringResolutionRetina3x() const;
    // By the main screen's scale: 3 and up the 3x choice, above 1.5 the 2x choice, else 1x.
    std::optional<std::string> urlString() const;
    // None when urlString is empty or not an address.
    std::optional<platform::URL> url() const;
};

} // namespace payment
