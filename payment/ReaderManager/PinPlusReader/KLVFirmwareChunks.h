#pragma once

#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace payment {

// How a firmware image is cut into the reader's chunk commands: 512-byte chunks from the start,
// each as [final flag][length, big-endian][bytes]; only the last chunk carries the final flag.
//
// The last chunk is always shorter than 512 bytes, so an image whose length is an exact
// multiple of 512 (and an empty one) ends with an empty chunk, 01 00 00: the reader learns of
// the end the same way for every length.
class KLVFirmwareChunks {
public:
    static constexpr size_t kChunkSize = 512;

    explicit KLVFirmwareChunks(platform::Bytes image) : image_(std::move(image)) {}

    // The number of full chunks plus the last, shorter one.
    size_t count() const { return image_.size() / kChunkSize + 1; }
    bool isFinal(size_t index) const { return index + 1 == count(); }
    // The command data of chunk `index` (below count()).
    platform::Bytes chunkData(size_t index) const;
    // The share of the image sent once chunk `index` is taken, in single precision.
    float progressAfter(size_t index) const {
        return static_cast<float>(index + 1) / static_cast<float>(count());
    }

private:
    platform::Bytes image_;
};

} // namespace payment
