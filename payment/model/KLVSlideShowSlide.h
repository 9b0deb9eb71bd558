/*
 * Gives typed access to the two pictures of a slide. Both are kept in the record's value store
 * under a property name and not in fields, so the names used here must stay equal to those in the
 * descriptor table, which ties them to the JSON keys. Either picture can be set without the other.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSImageResource.h"
#include "payment/model/OptionalValue.h"

#include <memory>

namespace payment {

// One slide: a foreground picture over a background picture.
class KLVSlideShowSlide : public JSONRecord<KLVSlideShowSlide> {
public:
    static constexpr const char* kClassName = "KLVSlideShowSlide";

    const TablePtr& jsonDescriptors() const override;

    std::shared_ptr<KLVJSImageResource> imageResourceForeground() const {
        return recordValue<KLVJSImageResource>("imageResourceForeground");
    }
    void setImageResourceForeground(const std::shared_ptr<KLVJSImageResource>& v) {
        setValue("imageResourceForeground", optionalRecord(v));
    }
    std::shared_ptr<KLVJSImageResource> imageResourceBackground() const {
        return recordValue<KLVJSImageResource>("imageResourceBackground");
    }
    void setImageResourceBackground(const std::shared_ptr<KLVJSImageResource>& v) {
        setValue("imageResourceBackground", optionalRecord(v));
    }
};

} // namespace payment
