// Replaces the global operator new and delete of this program to count the bytes in use.

#include "bench/history-page/HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

std::atomic<std::size_t> inUse{0};

void* take(std::size_t size) {
    // malloc may answer null for zero bytes, which the next check would take for exhausted memory.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    inUse += malloc_usable_size(block);
    return block;
}

void give(void* block) noexcept {
    if (block != nullptr) {
        // The size has to be read before the block is freed. It is the same measure that take
        // added, so each block leaves the count as it entered.
        inUse -= malloc_usable_size(block);
        std::free(block);
    }
}

} // namespace

void* operator new(std::size_t size) {
    return take(size);
}
void* operator new[](std::size_t size) {
    return take(size);
}
void operator delete(void* block) noexcept {
    give(block);
}
void operator delete[](void* block) noexcept {
    give(block);
}
// The size passed in is ignored, since give asks malloc for the real one.
void operator delete(void* block, std::size_t) noexcept {
    give(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    give(block);
}

namespace bench {

std::size_t heapBytesInUse() {
    return inUse.load();
}

} // namespace bench
