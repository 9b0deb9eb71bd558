#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVSlideShowSlide.h"

#include "platform/ui/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment {

// The slides made for one image size.
class KLVSlideShow : public JSONRecord<KLVSlideShow> {
public:
    static constexpr const char* kClassName = "KLVSlideShow";

    const TablePtr& jsonDescriptors() const override;

    std::optional<double> height() const { return doubleValue("height"); }
    std::optional<double> width() const { return doubleValue("width"); }
    std::vector<std::shared_ptr<KLVSlideShowSlide>> slides() const {
        return recordArray<KLVSlideShowSlide>("slides");
    }

    // Width and height as single-precision values, as the size was stored; zero when either
    // is unset.
    platform::ui::Size imageSize() const;
};

} // namespace payment
