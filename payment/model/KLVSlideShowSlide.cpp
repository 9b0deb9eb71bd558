#include "payment/model/KLVSlideShowSlide.h"

namespace payment {

TablePtr KLVSlideShowSlide::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    return std::make_shared<const DescriptorTable>(DescriptorTable{
        {"imageResourceForeground",
         D::descriptorWithJsonKey("foreground_image", ValueType::record<KLVJSImageResource>(),
                                  Value())},
        {"imageResourceBackground",
         D::descriptorWithJsonKey("background_image", ValueType::record<KLVJSImageResource>(),
                                  Value())},
    });
}

} // namespace payment
