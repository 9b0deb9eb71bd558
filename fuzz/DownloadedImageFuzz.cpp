// Picture bytes downloaded from a server or read back from the image cache's folder, decoded as
// PNG or JPEG.

#include "payment/checkout/ZUDImageDecoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = payment::decodeImage(platform::Bytes(data, data + size));
    if (image)
        (void)image->pixelAt(image->pixelWidth() - 1, image->pixelHeight() - 1);
    return 0;
}
