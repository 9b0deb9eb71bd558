#pragma once

#include <cstdint>
#include <string>

namespace payment {

// One key the reader holds, as its key list names it.
struct DeviceKey {
    int keyType = 0;
    int keyIndex = 0;
    uint32_t keyVersion = 0;
    std::string keyName;
};

} // namespace payment
