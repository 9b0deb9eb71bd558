#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <map>
#include <optional>

namespace payment {

// Tag number (the big-endian value of the tag bytes) to value bytes.
using KLVTLVDictionary = std::map<uint64_t, platform::Bytes>;

// Decodes the flat TLV lists of the DEZ+ reader's replies. Constructed elements are kept whole
// under their tag. Any fault anywhere gives no map at all, never a partial one.
class KLVTLVParser {
public:
    static std::optional<KLVTLVDictionary> dictionaryFromTLVData(const platform::Bytes& data);
};

} // namespace payment
