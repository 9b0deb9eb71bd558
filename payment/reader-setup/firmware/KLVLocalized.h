#pragma once

#include "payment/NRVUIElements/KLVSharedResources.h"

#include <string>

namespace payment {

// A text of the package strings table.
inline std::string localized(const std::string& key) {
    return KLVSharedLocalizedString(key);
}

} // namespace payment
