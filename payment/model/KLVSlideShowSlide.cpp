/*
 * Maps the two pictures of a slide to their JSON keys, "foreground_image" and "background_image".
 * The table is built on the first call and then shared by all slides.
 */
#include "payment/model/KLVSlideShowSlide.h"

namespace payment {

const TablePtr& KLVSlideShowSlide::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"imageResourceForeground",
         D::descriptorWithJsonKey("foreground_image", ValueType::record<KLVJSImageResource>(),
                                  Value())},
        {"imageResourceBackground",
         D::descriptorWithJsonKey("background_image", ValueType::record<KLVJSImageResource>(),
                                  Value())},
    });
    return table;
}

} // namespace payment
