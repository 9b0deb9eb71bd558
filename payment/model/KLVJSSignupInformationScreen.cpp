#include "payment/model/KLVJSSignupInformationScreen.h"

namespace payment {

TablePtr KLVJSSignupInformationScreen::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    return mergedTable(
        KLVJSSignupScreen::jsonDescriptors(),
        {
            {"url", D::descriptorForStringWithJsonKey("url", true)},
            {"text", D::descriptorForStringWithJsonKey("text", true)},
            {"switchControl",
             D::descriptorWithJsonKey("switch_control", ValueType::record<KLVJSSwitchControl>(),
                                      Value(), true)},
        },
        false);
}

} // namespace payment
