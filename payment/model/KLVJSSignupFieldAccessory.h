#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSImageResource.h"
#include "payment/model/LazyServerPattern.h"
#include "payment/model/OptionalValue.h"

#include "platform/ui/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// An image shown beside an entry while what is typed matches its pattern (a card brand's logo
// beside a card number, for instance).
class KLVJSSignupFieldAccessory : public JSONRecord<KLVJSSignupFieldAccessory> {
public:
    static constexpr const char* kClassName = "KLVJSSignupFieldAccessory";

    const TablePtr& jsonDescriptors() const override;

    // The image as Base64 text.
    std::optional<std::string> internalImageString() const {
        return stringValue("internalImageString");
    }
    void setInternalImageString(std::optional<std::string> v) {
        setValue("internalImageString", optionalValue(v));
    }
    std::optional<std::string> regexString() const { return stringValue("regexString"); }
    void setRegexString(std::optional<std::string> v) { setValue("regexString", optionalValue(v)); }
    std::shared_ptr<KLVJSImageResource> imageResource() const {
        return recordValue<KLVJSImageResource>("imageResource");
    }
    void setImageResource(std::shared_ptr<KLVJSImageResource> v) {
        setValue("imageResource", optionalRecord(v));
    }

    // Decoded from the Base64 text on first use and kept once it decodes; none until then.
    platform::ui::Image::Ptr image() const;
    void setImage(platform::ui::Image::Ptr image) { image_ = std::move(image); }
    // Compiled from the pattern on first use and kept once it compiles; none until then.
    std::shared_ptr<const ServerPattern> regex() const;
    void setRegex(std::shared_ptr<const ServerPattern> regex) { regex_.set(std::move(regex)); }

    // No for none; yes without a usable pattern; else whether the pattern matches somewhere.
    bool isMatchingString(const std::optional<std::string>& text) const;
    // The image's address for the main screen's scale.
    std::optional<std::string> imageURLString() const;

private:
    mutable platform::ui::Image::Ptr image_;
    LazyServerPattern regex_;
};

} // namespace payment
