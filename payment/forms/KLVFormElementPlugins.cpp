/*
 * Hands out one process-wide plugin table, built on the first call.
 */
#include "payment/forms/KLVFormElementPlugins.h"

namespace payment {

KLVFormElementPlugins& KLVFormElementPlugins::shared() {
    static KLVFormElementPlugins plugins;
    return plugins;
}

} // namespace payment
