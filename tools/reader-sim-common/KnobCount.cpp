/*
 * Spends one use of a positive count; kAlways applies without being spent.
 */
#include "tools/reader-sim-common/KnobCount.h"

namespace readersim {

bool take(int& count) {
    if (count == kAlways) {
        return true;
    }
    if (count > 0) {
        --count;
        return true;
    }
    return false;
}

} // namespace readersim
