/*
 * Extends the generic table screen's descriptors with the owner limits and the texts for adding,
 * editing and deleting owners.
 */
#include "payment/model/KLVJSSignupOwnerScreen.h"

namespace payment {

const TablePtr& KLVJSSignupOwnerScreen::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Property names and JSON keys differ here: sectionTitle is filled from edit_owner_text and
    // placholder from edit_owner_header. The accessors use the first name of a pair, the back end
    // the second.
    static const TablePtr table = mergedTable(
        KLVJSSignupGenericTableScreen::jsonDescriptors(),
        {
            {"maxNumberOfOwners", D::descriptorForNumberWithJsonKey("max_number_of_owners")},
            {"minNumberOfOwners", D::descriptorForNumberWithJsonKey("min_number_of_owners")},
            {"titleDeleteButton", D::descriptorForStringWithJsonKey("delete_button_text")},
            {"titleAddButton", D::descriptorForStringWithJsonKey("add_button_text")},
            {"sectionTitle", D::descriptorForStringWithJsonKey("edit_owner_text")},
            {"placholder", D::descriptorForStringWithJsonKey("edit_owner_header")},
            {"titleFormat", D::descriptorForStringWithJsonKey("field_title_format")},
        },
        false);
    return table;
}

} // namespace payment
