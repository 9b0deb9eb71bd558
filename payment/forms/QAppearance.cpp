/*
 * Builds the appearance on the first call and returns it by mutable reference.
 */
#include "payment/forms/QAppearance.h"

namespace payment {

QAppearance& QAppearance::defaultAppearance() {
    static QAppearance appearance;
    return appearance;
}

} // namespace payment
