#pragma once

#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <string>

namespace platform {

// Overwrites memory that held a secret or card data (keys, PINs, holder names, masked numbers)
// in a way the compiler may not drop as a dead store, so the bytes do not linger after use.
void secureZero(void* data, size_t size);
// Clears the whole capacity of the buffer, then empties it.
void secureZero(Bytes& bytes);
void secureZero(std::string& text);

} // namespace platform
