#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupTableSectionField.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"
#include "payment/model/KLVJSSignupToggleCondition.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// A section of a form screen: a title, typed fields, an optional field set shown with them, and
// the conditions under which the section is shown.
class KLVJSSignupTableSection : public JSONRecord<KLVJSSignupTableSection> {
public:
    static constexpr const char* kClassName = "KLVJSSignupTableSection";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> ref() const { return stringValue("ref"); }
    void setRef(std::optional<std::string> v) { setValue("ref", optionalValue(v)); }
    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(std::optional<std::string> v) { setValue("title", optionalValue(v)); }
    std::vector<std::shared_ptr<KLVJSSignupToggleCondition>> toggleConditions() const {
        return recordArray<KLVJSSignupToggleCondition>("toggleConditions");
    }
    void setToggleConditions(const std::vector<std::shared_ptr<KLVJSSignupToggleCondition>>& v) {
        setRecordArray("toggleConditions", v);
    }
    std::vector<std::shared_ptr<KLVJSSignupTableSectionField>> fields() const {
        return recordArray<KLVJSSignupTableSectionField>("fields");
    }
    void setFields(const std::vector<std::shared_ptr<KLVJSSignupTableSectionField>>& v) {
        setRecordArray("fields", v);
    }
    std::shared_ptr<KLVJSSignupTableSectionField> fieldset() const {
        return recordValue<KLVJSSignupTableSectionField>("fieldset");
    }
    void setFieldset(std::shared_ptr<KLVJSSignupTableSectionField> v) {
        setValue("fieldset", optionalRecord(v));
    }

    // Whether some condition holds for the values entered so far (a JSON object, field ref to
    // value); no for a section without conditions.
    bool checkToggleConditions(const Json& enteredValues) const;
    // The first of `fields` with the ref; the field set is not searched.
    std::shared_ptr<KLVJSSignupTableSectionField>
    tableSectionFieldForRef(const std::optional<std::string>& ref) const;
    // That field when it is a generic one (image fields included).
    std::shared_ptr<KLVJSSignupTableSectionGenericField>
    tableSectionGenericFieldForRef(const std::optional<std::string>& ref) const;

protected:
    // Conditions the back end sent that do not read refuse the section: showing it always could
    // reveal entries meant to stay hidden.
    bool validateAfterReading(const Json* json) override;

private:
    // The table, with fields of `fieldClass`: image sections hold image fields.
    static TablePtr tableWithFields(ValueType fieldClass);
};

} // namespace payment
