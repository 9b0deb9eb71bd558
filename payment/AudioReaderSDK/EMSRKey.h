#pragma once

#include <string>

namespace payment {

// One key the encrypted magnetic head holds.
struct EMSRKey {
    int keyID = 0;
    int keyVersion = 0;
    std::string keyName;
};

} // namespace payment
