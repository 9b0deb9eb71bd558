/*
 * Pairs an optional heading with its list of choices, both kept as named properties of the record.
 * The choices are item records held by shared pointer, and the whole list is replaced at once when
 * it is set.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupFieldSelectionGroupItem.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// A heading and the choices under it in a selection field.
class KLVJSSignupFieldSelectionGroup : public JSONRecord<KLVJSSignupFieldSelectionGroup> {
public:
    static constexpr const char* kClassName = "KLVJSSignupFieldSelectionGroup";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(std::optional<std::string> v) { setValue("title", optionalValue(v)); }
    // The vector is returned by value: adding to it or removing from it does not change the group.
    // Pass the changed list to setValues() for that.
    std::vector<std::shared_ptr<KLVJSSignupFieldSelectionGroupItem>> values() const {
        return recordArray<KLVJSSignupFieldSelectionGroupItem>("values");
    }
    void setValues(const std::vector<std::shared_ptr<KLVJSSignupFieldSelectionGroupItem>>& v) {
        setRecordArray("values", v);
    }
};

} // namespace payment
