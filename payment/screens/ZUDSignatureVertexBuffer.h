#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace payment {

// One vertex of the pad's triangle strips: position in normalised device coordinates (the
// view's full width and height each measure 2, y up; z always 0) and colour, 24 bytes packed.
struct ZUDSignaturePoint {
    float vertex[3];
    float color[3];
};
static_assert(sizeof(ZUDSignaturePoint) == 24, "the strip vertex layout is 24 packed bytes");

// A fixed store of strip vertices, allocated once and filled in place. At capacity further
// vertices are dropped without a word: the drawing stops growing, the recording does not.
class ZUDSignatureVertexBuffer {
public:
    static constexpr size_t capacity = 100000;

    ZUDSignatureVertexBuffer();

    void append(const ZUDSignaturePoint& point);
    void clear() { length_ = 0; }
    size_t length() const { return length_; }
    const ZUDSignaturePoint* data() const { return vertices_->data(); }
    // The vertices written so far as raw bytes, `length() * 24` of them.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(vertices_->data()); }

private:
    std::unique_ptr<std::array<ZUDSignaturePoint, capacity>> vertices_;
    size_t length_ = 0;
};

} // namespace payment
