#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// One BER-TLV data object of the reader's EMV kernel: a one- or two-byte tag (a two-byte tag is
// first byte * 256 + second byte, e.g. 0x9F02) and its value. Lists are flat: a constructed tag
// is one element whose value is its encoded contents.
class EMVTLV {
public:
    // The kernel never sends a longer value; a larger length marks the input as broken.
    static constexpr size_t kMaxLength = 0x1000;

    EMVTLV(int tag, platform::Bytes data) : tag_(tag), data_(std::move(data)) {}
    static EMVTLV tlvWithTag(int tag, platform::Bytes data) { return {tag, std::move(data)}; }

    int tag() const { return tag_; }
    const platform::Bytes& data() const { return data_; }
    // The value as an unsigned big-endian number, of which the low 32 bits are kept.
    uint32_t unsignedValue() const;
    // "Tag: %x (%@)"; values of card-data tags (numbers, tracks, names, expiry, PIN blocks)
    // show only their length.
    std::string description() const;

    // The elements of `encoded` in order. Empty input, a value longer than kMaxLength or an
    // element cut short fails the whole list.
    static platform::Result<std::vector<EMVTLV>> decodeTags(const platform::Bytes& encoded);
    static platform::Bytes encodeTags(const std::vector<EMVTLV>& tags);
    // Every element with `tag`, in order (empty when there is none).
    static std::vector<EMVTLV> findTag(int tag, const std::vector<EMVTLV>& tags);
    static std::optional<EMVTLV> findLastTag(int tag, const std::vector<EMVTLV>& tags);
    // unsignedValue() of the last element with `tag`; 0 when there is none.
    static uint32_t lastTagValue(int tag, const std::vector<EMVTLV>& tags);

    // Overwrites and empties the values of a list that held card data.
    static void secureZero(std::vector<EMVTLV>& tags);

    bool operator==(const EMVTLV&) const = default;

private:
    int tag_;
    platform::Bytes data_;
};

} // namespace payment
