/*
 * Fills a heap array from the front, so length_ is both the vertex count and the next free index.
 */
#include "payment/screens/ZUDSignatureVertexBuffer.h"

namespace payment {

ZUDSignatureVertexBuffer::ZUDSignatureVertexBuffer()
    : vertices_(std::make_unique<std::array<ZUDSignaturePoint, capacity>>()) {}

void ZUDSignatureVertexBuffer::append(const ZUDSignaturePoint& point) {
    if (length_ < capacity) {
        (*vertices_)[length_++] = point;
    }
}

} // namespace payment
