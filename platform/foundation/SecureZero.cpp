/*
 * Wipes raw memory, byte buffers and strings with explicit_bzero, which the compiler may not
 * remove.
 */
#include "platform/foundation/SecureZero.h"

#include <cstring>

namespace platform {

void secureZero(void* data, size_t size) {
    if (data != nullptr && size > 0) {
        explicit_bzero(data, size);
    }
}

void secureZero(Bytes& bytes) {
    // Growing to the capacity does not reallocate, and brings leftovers of earlier, longer
    // contents within reach.
    bytes.resize(bytes.capacity());
    secureZero(bytes.data(), bytes.size());
    bytes.clear();
}

void secureZero(std::string& text) {
    text.resize(text.capacity());
    secureZero(text.data(), text.size());
    text.clear();
}

} // namespace platform
