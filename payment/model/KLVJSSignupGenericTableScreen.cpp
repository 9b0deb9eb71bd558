/*
 * Chooses the section class for a form screen's JSON and finds parts of the form by ref. The
 * text-message readers build on one another: sectionSMSEntry() finds the section,
 * tableSectionFieldEnterPhoneNumber() finds the phone field in it, and the remaining readers take
 * the title, placeholder or phone spec from that field. Each call walks the sections afresh, so
 * changes to them show at once.
 */
#include "payment/model/KLVJSSignupGenericTableScreen.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/KLVJSSignupImageTableSection.h"
#include "payment/model/KLVJSSignupUploadImageScreen.h"
#include "payment/model/SignupKeys.h"

namespace payment {

const TablePtr& KLVJSSignupGenericTableScreen::jsonDescriptors() const {
    // The base table is called by its qualified name; a plain virtual call would come back to this
    // override and recurse.
    auto withSections = [this](ValueType sectionClass) {
        return mergedTable(KLVJSSignupScreen::jsonDescriptors(),
                           {{"sections", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                                             "sections", sectionClass, Value())}},
                           false);
    };
    // An upload-image screen's sections hold image fields; its subclasses' do not.
    if (&objectClass() == &KLVJSSignupUploadImageScreen::recordClass()) {
        static const TablePtr imageSections =
            withSections(ValueType::record<KLVJSSignupImageTableSection>());
        return imageSections;
    }
    // Kept apart from imageSections because a local static is initialised only once. With a single
    // table, whichever screen class asked first would fix the section class for the others.
    static const TablePtr sections = withSections(ValueType::record<KLVJSSignupTableSection>());
    return sections;
}

// A section without a ref does not match, since an empty optional never equals a string. With the
// refs "a", "b", "b", asking for "b" gives the second section.
std::shared_ptr<KLVJSSignupTableSection>
KLVJSSignupGenericTableScreen::sectionForRef(const std::optional<std::string>& ref) const {
    if (!ref) {
        return nullptr;
    }
    for (auto& section : sections()) {
        if (section->ref() == *ref) {
            return section;
        }
    }
    return nullptr;
}

std::shared_ptr<KLVJSSignupTableSection> KLVJSSignupGenericTableScreen::sectionSMSEntry() const {
    return sectionForRef(std::string("sms_entry_section"));
}

std::shared_ptr<KLVJSSignupTableSectionGenericField>
KLVJSSignupGenericTableScreen::tableSectionFieldEnterPhoneNumber() const {
    auto section = sectionSMSEntry();
    return section ? section->tableSectionGenericFieldForRef(std::string(kKeyCheckoutCustomerPhone))
                   : nullptr;
}

// The prompt is the phone field's title; the screen has no separate property for it.
std::optional<std::string> KLVJSSignupGenericTableScreen::messageSMSEntry() const {
    auto field = tableSectionFieldEnterPhoneNumber();
    return field ? field->title() : std::nullopt;
}

std::optional<std::string> KLVJSSignupGenericTableScreen::smsEntryTextFieldPlaceholder() const {
    auto field = tableSectionFieldEnterPhoneNumber();
    return field ? field->placeHolderText() : std::nullopt;
}

std::shared_ptr<KLVJSSignupPhoneSpec> KLVJSSignupGenericTableScreen::phoneSpec() const {
    auto field = tableSectionFieldEnterPhoneNumber();
    return field ? field->validation()->phoneSpec() : nullptr;
}

} // namespace payment
