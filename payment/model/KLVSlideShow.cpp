/*
 * Describes a slideshow's JSON fields and turns its width and height into the size by which a
 * slideshow is chosen.
 */
#include "payment/model/KLVSlideShow.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVSlideShow::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"height", D::descriptorForNumberWithJsonKey("height")},
        {"width", D::descriptorForNumberWithJsonKey("width")},
        {"slides", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                       "slides", ValueType::record<KLVSlideShowSlide>(), Value())},
    });
    return table;
}

platform::ui::Size KLVSlideShow::imageSize() const {
    std::optional<double> w = width();
    std::optional<double> h = height();
    // One missing side makes the whole size the default one, so a width of 320 without a height
    // does not yield 320 by 0.
    if (!w || !h) {
        return {};
    }
    return {static_cast<float>(*w), static_cast<float>(*h)};
}

} // namespace payment
