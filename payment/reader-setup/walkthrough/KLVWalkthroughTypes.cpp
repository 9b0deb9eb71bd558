/*
 * Names a walkthrough state by indexing a table whose order must follow the KLVWalkthroughState
 * values; a number past it, say 9, gives "state 9".
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughTypes.h"

#include <array>

namespace payment {

std::string KLVWalkthroughStateName(unsigned state) {
    static const std::array<const char*, 9> names = {
        "initial",     "scanning",      "devices found",     "connecting", "connected",
        "unavailable", "nothing found", "connection failed", "given up"};
    return state < names.size() ? names[state] : "state " + std::to_string(state);
}

} // namespace payment
