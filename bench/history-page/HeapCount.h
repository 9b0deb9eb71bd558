#pragma once

#include <cstddef>

namespace bench {

// The bytes the program holds from operator new right now, as malloc counts them (each block
// with the size it really takes).
std::size_t heapBytesInUse();

} // namespace bench
