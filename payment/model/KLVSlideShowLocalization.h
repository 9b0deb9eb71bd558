#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVSlideShow.h"
#include "payment/model/Locale.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// The slideshows for a set of locales, one per image size.
class KLVSlideShowLocalization : public JSONRecord<KLVSlideShowLocalization> {
public:
    static constexpr const char* kClassName = "KLVSlideShowLocalization";

    const TablePtr& jsonDescriptors() const override;

    // None when the set names no locales, so it serves every locale.
    std::optional<std::vector<std::string>> supportedLocaleTags() const;
    std::vector<std::shared_ptr<KLVSlideShow>> slideshows() const {
        return recordArray<KLVSlideShow>("slideshows");
    }

    bool supportsLocale(const std::optional<Locale>& locale) const;
    // The first slideshow whose image size is exactly `size`.
    std::shared_ptr<KLVSlideShow> slideShowForImageSize(platform::ui::Size size) const;
};

} // namespace payment
