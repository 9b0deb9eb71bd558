/*
 * Reads an accessory from JSON and turns its text properties into things the entry can use: an
 * image, a compiled pattern and an image address. The image and the pattern are worked out only
 * when asked for, from whatever text the record then holds.
 */
#include "payment/model/KLVJSSignupFieldAccessory.h"

#include "platform/foundation/Base64.h"

namespace payment {

const TablePtr& KLVJSSignupFieldAccessory::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"internalImageString", D::descriptorForStringWithJsonKey("image_data", true)},
        {"regexString", D::descriptorForStringWithJsonKey("regex", true)},
        {"imageResource",
         D::descriptorWithJsonKey("image_multi_res", ValueType::record<KLVJSImageResource>(),
                                  Value(), true)},
    });
    return table;
}

platform::ui::Image::Ptr KLVJSSignupFieldAccessory::image() const {
    std::optional<std::string> text = internalImageString();
    // An image already present, decoded earlier or given through setImage(), wins over the text.
    // If either decoding step below fails, image_ stays empty and the next call tries again.
    if (image_ || !text || text->empty()) {
        return image_;
    }
    if (std::optional<platform::Bytes> data = platform::base64Decode(*text)) {
        if (auto decoded = platform::ui::Image::fromPNG(*data)) {
            image_ = *decoded;
        }
    }
    return image_;
}

std::shared_ptr<const ServerPattern> KLVJSSignupFieldAccessory::regex() const {
    return regex_.get(regexString());
}

bool KLVJSSignupFieldAccessory::isMatchingString(const std::optional<std::string>& text) const {
    if (!text) {
        return false;
    }
    // With the pattern "^4", "4111" matches and "5500" does not. Without a pattern even ""
    // matches.
    std::shared_ptr<const ServerPattern> pattern = regex();
    return !pattern || pattern->find(*text);
}

std::optional<std::string> KLVJSSignupFieldAccessory::imageURLString() const {
    std::shared_ptr<KLVJSImageResource> resource = imageResource();
    return resource ? resource->urlString() : std::nullopt;
}

} // namespace payment
