/*
 * Adds the progress screen's texts, spinner, image and animation to the JSON table of the signup
 * screen, and its message and spinner state to that screen's text description. Both methods start
 * from the base class's result and extend it.
 */
#include "payment/model/KLVJSTransactionProgressScreen.h"

namespace payment {

const TablePtr& KLVJSTransactionProgressScreen::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The base table is asked for by class name, since a virtual call would re-enter this method
    // during the static's initialisation.
    static const TablePtr table = mergedTable(
        KLVJSSignupScreen::jsonDescriptors(),
        {
            {"cancelButtonTitle",
             D::descriptorForStringWithDefaultWithJsonKey("cancel_button_title", true)},
            {"message", D::descriptorForStringWithDefaultWithJsonKey("message", true)},
            {"showActivityIndicatorNumber",
             D::descriptorForNumberWithDefaultWithJsonKey("spinner", true)},
            {"imageResource", D::descriptorWithJsonKey(
                                  "image", ValueType::record<KLVJSImageResource>(), Value(), true)},
            {"animation", D::descriptorWithJsonKey(
                              "animation", ValueType::record<KLVJSTransactionProgressAnimation>(),
                              Value(), true)},
        },
        true);
    return table;
}

std::string KLVJSTransactionProgressScreen::description() const {
    // An unset message prints as empty text, so the output does not tell it from a message of "".
    return KLVJSSignupScreen::description() + "\n message: " + message().value_or("") +
           "\n showActivityIndicator: " + (showActivityIndicator() ? "YES" : "NO");
}

} // namespace payment
