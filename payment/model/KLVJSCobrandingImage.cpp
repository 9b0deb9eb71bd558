/*
 * Ties a logo image's two text properties to their JSON keys; urlString is filled from "url",
 * while resolution has the same name on both sides.
 */
#include "payment/model/KLVJSCobrandingImage.h"

namespace payment {

const TablePtr& KLVJSCobrandingImage::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"resolution", JSONObjectDescriptor::descriptorForStringWithJsonKey("resolution")},
        {"urlString", JSONObjectDescriptor::descriptorForStringWithJsonKey("url")},
    });
    return table;
}

} // namespace payment
