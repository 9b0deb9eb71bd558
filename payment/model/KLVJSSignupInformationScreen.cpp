/*
 * Adds the url, text and switchControl entries to the common screen table.
 */
#include "payment/model/KLVJSSignupInformationScreen.h"

namespace payment {

const TablePtr& KLVJSSignupInformationScreen::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The base table is fetched by a qualified call, because an unqualified one would re-enter
    // this override while its static is still being built.
    static const TablePtr table = mergedTable(
        KLVJSSignupScreen::jsonDescriptors(),
        {
            {"url", D::descriptorForStringWithJsonKey("url", true)},
            {"text", D::descriptorForStringWithJsonKey("text", true)},
            {"switchControl",
             D::descriptorWithJsonKey("switch_control", ValueType::record<KLVJSSwitchControl>(),
                                      Value(), true)},
        },
        false);
    return table;
}

} // namespace payment
