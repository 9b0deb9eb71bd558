#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVSlideShowLocalization.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment {

// Slideshow sets per locale with a fallback set; picks the slideshow for a size and a locale.
class KLVSlideShowConfiguration : public JSONRecord<KLVSlideShowConfiguration> {
public:
    static constexpr const char* kClassName = "KLVSlideShowConfiguration";

    const TablePtr& jsonDescriptors() const override;

    std::shared_ptr<KLVSlideShowLocalization> fallbackSlideshowLocalization() const {
        return recordValue<KLVSlideShowLocalization>("fallbackSlideshowLocalization");
    }
    std::vector<std::shared_ptr<KLVSlideShowLocalization>> slideShowLocalizations() const {
        return recordArray<KLVSlideShowLocalization>("slideShowLocalizations");
    }

    // From the first set, in order, that supports the locale and has a slideshow of the size.
    std::shared_ptr<KLVSlideShow>
    dedicatedSlideShowForImageSize(platform::ui::Size size,
                                   const std::optional<Locale>& locale) const;
    std::shared_ptr<KLVSlideShow> fallbackSlideShowForImageSize(platform::ui::Size size) const;
    // The dedicated slideshow, else the fallback set's when that set supports the locale.
    std::shared_ptr<KLVSlideShow> slideShowForImageSize(platform::ui::Size size,
                                                        const std::optional<Locale>& locale) const;
};

} // namespace payment
