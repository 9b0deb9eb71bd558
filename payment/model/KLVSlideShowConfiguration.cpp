/*
 * Chooses a slideshow by image size and locale from a list of localized sets and one fallback set.
 * slideShowForImageSize asks the localized sets first and turns to the fallback only when they
 * yield nothing. The tests for locale and size themselves are left to the sets.
 */
#include "payment/model/KLVSlideShowConfiguration.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVSlideShowConfiguration::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"fallbackSlideshowLocalization",
         JSONObjectDescriptor::descriptorWithJsonKey("fallback_configuration",
                                                     ValueType::record<KLVSlideShowLocalization>(),
                                                     Value(), true)},
        {"slideShowLocalizations",
         JSONObjectArrayDescriptor::descriptorWithJsonKey(
             "localized_configurations", ValueType::record<KLVSlideShowLocalization>(), Value(),
             true)},
    });
    return table;
}

std::shared_ptr<KLVSlideShow> KLVSlideShowConfiguration::dedicatedSlideShowForImageSize(
    platform::ui::Size size, const std::optional<Locale>& locale) const {
    if (!locale) {
        return nullptr;
    }
    // List order decides between sets that both support the locale. A set that supports it but
    // lacks the size does not end the search, so a later set can still supply the slideshow.
    for (const auto& localization : slideShowLocalizations()) {
        if (!localization->supportsLocale(locale)) {
            continue;
        }
        if (auto slideshow = localization->slideShowForImageSize(size)) {
            return slideshow;
        }
    }
    return nullptr;
}

std::shared_ptr<KLVSlideShow>
KLVSlideShowConfiguration::fallbackSlideShowForImageSize(platform::ui::Size size) const {
    // No locale is checked here, unlike in slideShowForImageSize, so the fallback set answers on
    // size alone.
    auto fallback = fallbackSlideshowLocalization();
    return fallback ? fallback->slideShowForImageSize(size) : nullptr;
}

std::shared_ptr<KLVSlideShow>
KLVSlideShowConfiguration::slideShowForImageSize(platform::ui::Size size,
                                                 const std::optional<Locale>& locale) const {
    if (auto dedicated = dedicatedSlideShowForImageSize(size, locale)) {
        return dedicated;
    }
    auto fallback = fallbackSlideshowLocalization();
    // An absent locale ends here with null: the dedicated search rejects it, and supportsLocale is
    // false for it even when the fallback set names no locales.
    if (fallback && fallback->supportsLocale(locale)) {
        return fallback->slideShowForImageSize(size);
    }
    return nullptr;
}

} // namespace payment
