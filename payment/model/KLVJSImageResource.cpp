/*
 * Picks the picture address that suits the screen and turns it into a URL. Each density falls back
 * to the next lower one when its address is missing, so 3x tries 2x and then 1x, but a lower
 * density never borrows a higher one.
 */
#include "payment/model/KLVJSImageResource.h"

#include "platform/ui/MainScreen.h"

namespace payment {

const TablePtr& KLVJSImageResource::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"urlString1x", D::descriptorForStringWithDefaultWithJsonKey("1x", true)},
        {"urlString2x", D::descriptorForStringWithDefaultWithJsonKey("2x", true)},
        {"urlString3x", D::descriptorForStringWithDefaultWithJsonKey("3x", true)},
    });
    return table;
}

std::optional<std::string> KLVJSImageResource::urlStringResolutionRetina() const {
    if (auto retina = urlString2x()) {
        return retina;
    }
    return urlString1x();
}

std::optional<std::string> KLVJSImageResource::urlStringResolutionRetina3x() const {
    if (auto retina3x = urlString3x()) {
        return retina3x;
    }
    return urlStringResolutionRetina();
}

std::optional<std::string> KLVJSImageResource::urlString() const {
    double scale = platform::ui::mainScreen().scale;
    // The higher limit must be tested first, since 3.0 is also above 1.5. A scale of 2.0 or 2.6
    // takes the 2x choice, and exactly 1.5 takes 1x.
    if (scale >= 3.0) {
        return urlStringResolutionRetina3x();
    }
    if (scale > 1.5) {
        return urlStringResolutionRetina();
    }
    return urlStringResolutionStandard();
}

std::optional<platform::URL> KLVJSImageResource::url() const {
    auto text = urlString();
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return platform::URL::fromString(*text);
}

} // namespace payment
