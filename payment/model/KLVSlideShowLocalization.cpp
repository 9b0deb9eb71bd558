/*
 * Holds the slideshows for a group of locales and answers two separate questions: whether a locale
 * is served, and which slideshow fits a size. Callers have to ask both, as the size lookup does
 * not check the locale.
 */
#include "payment/model/KLVSlideShowLocalization.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

#include <algorithm>

namespace payment {

const TablePtr& KLVSlideShowLocalization::jsonDescriptors() const {
    using A = JSONObjectArrayDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"supportedLocaleTags",
         A::descriptorWithJsonKey("locales", ValueType::string(), Value(), true)},
        {"slideshows",
         A::descriptorWithJsonKey("slide_shows", ValueType::record<KLVSlideShow>(), Value())},
    });
    return table;
}

std::optional<std::vector<std::string>> KLVSlideShowLocalization::supportedLocaleTags() const {
    // Keeps an unset list apart from an empty one: unset serves every given locale, while an empty
    // list serves none.
    if (!arrayValue("supportedLocaleTags")) {
        return std::nullopt;
    }
    return stringArray("supportedLocaleTags");
}

bool KLVSlideShowLocalization::supportsLocale(const std::optional<Locale>& locale) const {
    if (!locale) {
        return false;
    }
    std::optional<std::vector<std::string>> tags = supportedLocaleTags();
    // Tags are compared exactly, so "en_GB" matches neither "en" nor "en-GB".
    return !tags || std::find(tags->begin(), tags->end(), locale->tag()) != tags->end();
}

std::shared_ptr<KLVSlideShow>
KLVSlideShowLocalization::slideShowForImageSize(platform::ui::Size size) const {
    for (const auto& slideshow : slideshows()) {
        if (slideshow->imageSize() == size) {
            return slideshow;
        }
    }
    return nullptr;
}

} // namespace payment
