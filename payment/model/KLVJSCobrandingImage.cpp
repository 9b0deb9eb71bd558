#include "payment/model/KLVJSCobrandingImage.h"

namespace payment {

TablePtr KLVJSCobrandingImage::jsonDescriptors() const {
    return std::make_shared<const DescriptorTable>(DescriptorTable{
        {"resolution", JSONObjectDescriptor::descriptorForStringWithJsonKey("resolution")},
        {"urlString", JSONObjectDescriptor::descriptorForStringWithJsonKey("url")},
    });
}

} // namespace payment
