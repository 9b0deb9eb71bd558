/*
 * Adds owner limits, button titles and edit texts to a generic table screen. These values live in
 * the record's store and are reached by the property names of the descriptor table. The index is
 * different: it is an ordinary member that bypasses the store.
 */
#pragma once

#include "payment/model/KLVJSSignupGenericTableScreen.h"

#include <cstdint>

namespace payment {

// The list of business owners the merchant enters during signup.
class KLVJSSignupOwnerScreen
    : public SignupScreenSubclass<KLVJSSignupOwnerScreen, KLVJSSignupGenericTableScreen> {
public:
    static constexpr const char* kClassName = "KLVJSSignupOwnerScreen";

    const TablePtr& jsonDescriptors() const override;

    // Either limit can be none, so the caller decides what a missing minimum or maximum means.
    std::optional<long long> maxNumberOfOwners() const { return integerValue("maxNumberOfOwners"); }
    void setMaxNumberOfOwners(const std::optional<long long>& v) {
        setValue("maxNumberOfOwners", optionalValue(v));
    }
    std::optional<long long> minNumberOfOwners() const { return integerValue("minNumberOfOwners"); }
    void setMinNumberOfOwners(const std::optional<long long>& v) {
        setValue("minNumberOfOwners", optionalValue(v));
    }
    std::optional<std::string> titleAddButton() const { return stringValue("titleAddButton"); }
    void setTitleAddButton(const std::optional<std::string>& v) {
        setValue("titleAddButton", optionalValue(v));
    }
    std::optional<std::string> titleDeleteButton() const {
        return stringValue("titleDeleteButton");
    }
    void setTitleDeleteButton(const std::optional<std::string>& v) {
        setValue("titleDeleteButton", optionalValue(v));
    }
    std::optional<std::string> sectionTitle() const { return stringValue("sectionTitle"); }
    void setSectionTitle(const std::optional<std::string>& v) {
        setValue("sectionTitle", optionalValue(v));
    }
    // This spelling is the lookup key in the getter, the setter and the descriptor table; changing
    // it in one place alone would break the link between them.
    std::optional<std::string> placholder() const { return stringValue("placholder"); }
    void setPlacholder(const std::optional<std::string>& v) {
        setValue("placholder", optionalValue(v));
    }
    std::optional<std::string> titleFormat() const { return stringValue("titleFormat"); }
    void setTitleFormat(const std::optional<std::string>& v) {
        setValue("titleFormat", optionalValue(v));
    }

    // The position of one owner entry, set by the owner dialog; never read from JSON.
    uint64_t index() const { return index_; }
    // Writes the member directly, without setValue, so the record's stored values stay as they
    // were.
    void setIndex(uint64_t index) { index_ = index; }

private:
    // Starts at 0, so an index of 0 does not tell whether setIndex has been called.
    uint64_t index_ = 0;
};

} // namespace payment
