#include "payment/model/KLVJSSignupPollScreen.h"

namespace payment {

TablePtr KLVJSSignupPollScreen::jsonDescriptors() const {
    return mergedTable(
        KLVJSSignupScreen::jsonDescriptors(),
        {{"pollingInterval", JSONObjectDescriptor::descriptorForNumberWithJsonKey("poll_time")}},
        false);
}

} // namespace payment
