/*
 * Copies a transaction's outcome into a result the host can keep.
 */
#include "payment/checkout/KLVCheckoutResult.h"

namespace payment {

KLVCheckoutResult::KLVCheckoutResult(std::shared_ptr<const KLVJSCheckoutTransaction> transaction) {
    if (!transaction) {
        return;
    }
    success_ = transaction->success();
    transactionCode_ = transaction->transactionCode();
    // A null pointer leaves additionalInfo_ empty; otherwise the JSON itself is copied.
    if (const Json* info = transaction->additionalInfo()) {
        additionalInfo_ = *info;
    }
}

} // namespace payment
