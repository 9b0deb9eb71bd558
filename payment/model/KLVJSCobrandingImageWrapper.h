/*
 * Describes one logo set by its images, its largest height and width and the place it is meant
 * for. The values live in the record base under property names, and the usage enum is derived from
 * the stored text on demand.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVCobrandingImageUsage.h"
#include "payment/model/KLVJSCobrandingImage.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// One partner logo set: the logo at its resolutions for one usage and one pixel box.
class KLVJSCobrandingImageWrapper : public JSONRecord<KLVJSCobrandingImageWrapper> {
public:
    static constexpr const char* kClassName = "KLVJSCobrandingImageWrapper";

    const TablePtr& jsonDescriptors() const override;

    // The vector is returned by value, so adding to it or removing from it leaves the record as it
    // was; hand the new list to setImages to store it.
    std::vector<std::shared_ptr<KLVJSCobrandingImage>> images() const {
        return recordArray<KLVJSCobrandingImage>("images");
    }
    void setImages(const std::vector<std::shared_ptr<KLVJSCobrandingImage>>& v) {
        setRecordArray("images", v);
    }
    // None means that no limit is known, which callers should keep apart from a limit of 0.
    std::optional<long long> maxHeight() const { return integerValue("maxHeight"); }
    void setMaxHeight(std::optional<long long> v) { setValue("maxHeight", optionalValue(v)); }
    std::optional<long long> maxWidth() const { return integerValue("maxWidth"); }
    void setMaxWidth(std::optional<long long> v) { setValue("maxWidth", optionalValue(v)); }
    std::optional<std::string> usageString() const { return stringValue("usageString"); }
    void setUsageString(const std::optional<std::string>& v) {
        setValue("usageString", optionalValue(v));
    }

    // Follows usageString, so there is no second value to keep in step. When this gives Unknown,
    // usageString still has the text as sent.
    KLVCobrandingImageUsage usage() const { return cobrandingImageUsageForString(usageString()); }
};

} // namespace payment
