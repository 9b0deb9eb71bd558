/*
 * Hands out one process-wide lock object, built on the first call; the language guarantees a
 * single construction even when threads race.
 */
#include "printer-port/Lock.h"

namespace printerport {

Lock& Lock::sharedManager() {
    static Lock instance;
    return instance;
}

} // namespace printerport
