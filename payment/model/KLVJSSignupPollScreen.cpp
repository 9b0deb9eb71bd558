/*
 * Adds pollingInterval, read from poll_time, to the common screen entries, in one table built on
 * first use.
 */
#include "payment/model/KLVJSSignupPollScreen.h"

namespace payment {

const TablePtr& KLVJSSignupPollScreen::jsonDescriptors() const {
    static const TablePtr table = mergedTable(
        KLVJSSignupScreen::jsonDescriptors(),
        {{"pollingInterval", JSONObjectDescriptor::descriptorForNumberWithJsonKey("poll_time")}},
        false);
    return table;
}

} // namespace payment
