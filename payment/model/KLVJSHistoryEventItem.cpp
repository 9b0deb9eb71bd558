/*
 * Settles an event's status: a nonzero override hides the text kept in statusString.
 */
#include "payment/model/KLVJSHistoryEventItem.h"

namespace payment {

KLVJSHistoryItemStatus KLVJSHistoryEventItem::status() const {
    if (statusOverride_ != 0) {
        return static_cast<KLVJSHistoryItemStatus>(statusOverride_);
    }
    return KLVJSHistoryItemStatusForString(statusString());
}

} // namespace payment
