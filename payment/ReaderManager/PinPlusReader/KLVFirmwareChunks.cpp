/*
 * Builds the command data for one piece of a firmware image, clamping both ends of the piece to
 * the image.
 */
#include "payment/ReaderManager/PinPlusReader/KLVFirmwareChunks.h"

#include <algorithm>

namespace payment {

platform::Bytes KLVFirmwareChunks::chunkData(size_t index) const {
    // For 1000 bytes, chunk 1 starts at 512 and takes 488, so its header is 01 01 E8.
    size_t start = std::min(index * kChunkSize, image_.size());
    size_t length = std::min(kChunkSize, image_.size() - start);
    platform::Bytes data;
    data.reserve(3 + length);
    data.push_back(isFinal(index) ? 1 : 0);
    data.push_back(static_cast<uint8_t>(length >> 8));
    data.push_back(static_cast<uint8_t>(length & 0xFF));
    data.insert(data.end(), image_.begin() + static_cast<std::ptrdiff_t>(start),
                image_.begin() + static_cast<std::ptrdiff_t>(start + length));
    return data;
}

} // namespace payment
