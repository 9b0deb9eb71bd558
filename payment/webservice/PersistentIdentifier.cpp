/*
 * Settles on one identifier by trying the vendor source, then the stored value, then a new UUID
 * that it stores for later calls. Call ids take their prefix from that identifier, fixed at first
 * use. One mutex guards the vendor source and another the random generator.
 */
#include "payment/webservice/PersistentIdentifier.h"

#include <mutex>
#include <random>

namespace payment {

namespace {

constexpr const char* storedKey = "NRVPersistentIdentifier";

std::mutex sourceMutex;
// Hands out a reference to shared state, so callers hold sourceMutex while they use it.
PersistentIdentifier::VendorIdentifier& vendorSource() {
    static PersistentIdentifier::VendorIdentifier source;
    return source;
}

} // namespace

void PersistentIdentifier::setVendorIdentifier(VendorIdentifier source) {
    std::lock_guard lock(sourceMutex);
    vendorSource() = std::move(source);
}

std::string PersistentIdentifier::nrv_persistentIdentifier(platform::UserDefaults& defaults) {
    {
        std::lock_guard lock(sourceMutex);
        // The source runs with sourceMutex held, so it must not call setVendorIdentifier or
        // nrv_persistentIdentifier itself: the mutex is not recursive.
        if (vendorSource()) {
            if (auto vendor = vendorSource()(); vendor && !vendor->empty()) {
                return *vendor;
            }
        }
    }
    auto stored = defaults.stringForKey(storedKey);
    if (stored && !stored->empty()) {
        return *stored;
    }
    std::string made = newUUID();
    defaults.setObject(made, storedKey);
    defaults.synchronize();
    return made;
}

const std::string& PersistentIdentifier::callIdPrefix() {
    // Set a vendor source before the first call, as later changes no longer reach the prefix.
    // "3F2A91C4-07BE" gives "3F2A91C4#"; without a "-", find returns npos and the whole identifier
    // is kept.
    static const std::string prefix = [] {
        std::string identifier = nrv_persistentIdentifier();
        std::string head = identifier.substr(0, identifier.find('-'));
        return (head.empty() ? std::string("unknown") : head) + "#";
    }();
    return prefix;
}

std::string PersistentIdentifier::newUUID() {
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789ABCDEF";
    // The generator is shared by all threads and changes with each draw.
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<int> nibble(0, 15);
    std::string text;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) {
            text += '-';
        }
        int value = nibble(generator);
        // Digit 12 is the UUID version, 4 for random ones.
        if (i == 12) {
            value = 4;
        } else if (i == 16) {
            // Keeps two random bits under the variant bits 10, so the digit is 8, 9, A or B: a
            // drawn 6 becomes 8 | 2 = 10, "A".
            value = 8 | (value & 3);
        }
        text += digits[value];
    }
    return text;
}

} // namespace payment
