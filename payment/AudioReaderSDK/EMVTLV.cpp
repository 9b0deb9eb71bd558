/*
 * Converts between the kernel's encoded tag lists and vectors of elements, and searches those
 * vectors. Decoding runs a cursor over the input: tag, length, a check that the value fits, then
 * the value, until the input ends; the first error discards the elements read so far. Encoding
 * writes the same layout back. Searches compare tags only, and a tag may occur more than once, so
 * callers choose between all matches and the last one.
 */
#include "payment/AudioReaderSDK/EMVTLV.h"

#include "payment/AudioReaderSDK/ASCError.h"
#include "platform/foundation/SecureZero.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace payment {

namespace {

constexpr long kInvalidData = -21;

// Tags whose values are card data: the number, tracks and their discretionary data, the holder's
// names, the expiry date and the enciphered PIN.
constexpr std::array<int, 10> kCardDataTags{0x56, 0x57,   0x5A,   0x5F20, 0x5F24,
                                            0x99, 0x9F0B, 0x9F1F, 0x9F20, 0x9F6B};

// Decides whether description() may print a value or just its size, so a new tag that carries card
// data has to be added to the table above.
bool isCardData(int tag) {
    return std::find(kCardDataTags.begin(), kCardDataTags.end(), tag) != kCardDataTags.end();
}

// Reads what the input holds at the cursor; every read is checked against the end.
class Reader {
public:
    // Only a reference is kept, so the input must outlive the reader.
    explicit Reader(const platform::Bytes& input) : input_(input) {}

    bool atEnd() const { return offset_ >= input_.size(); }

    std::optional<int> tag() {
        auto first = byte();
        if (!first) {
            return std::nullopt;
        }
        // Five low bits all set announce a second tag byte: 0x5A stands alone, while 0x9F followed
        // by 0x02 gives 0x9F02.
        if ((*first & 0x1F) != 0x1F) {
            return *first;
        }
        auto second = byte();
        if (!second) {
            return std::nullopt;
        }
        return *first * 256 + *second;
    }

    // The length in its short or long form; nothing once it passes `limit`, so that any number
    // of length bytes cannot overflow.
    std::optional<size_t> length(size_t limit) {
        auto first = byte();
        // A missing byte and a short length leave by the same return: the first is an empty
        // optional, the second the length itself.
        if (!first || *first < 0x80) {
            return first;
        }
        size_t value = 0;
        // The low bits of the first byte count the length bytes that follow: 82 01 2C has two of
        // them and gives 300.
        for (size_t k = *first - 0x80; k > 0; --k) {
            auto next = byte();
            if (!next) {
                return std::nullopt;
            }
            value = value * 256 + *next;
            // Testing after each byte keeps value within the limit before the next multiplication.
            // Leading zero bytes are accepted.
            if (value > limit) {
                return std::nullopt;
            }
        }
        return value;
    }

    // The subtraction cannot wrap, because offset_ stays within the input, whereas adding a huge
    // count to offset_ could.
    bool fits(size_t count) const { return count <= input_.size() - offset_; }

    // Makes no check of its own, so the caller must have asked fits(count) first.
    platform::Bytes take(size_t count) {
        auto from = input_.begin() + static_cast<std::ptrdiff_t>(offset_);
        offset_ += count;
        return platform::Bytes(from, from + static_cast<std::ptrdiff_t>(count));
    }

private:
    std::optional<size_t> byte() {
        if (atEnd()) {
            return std::nullopt;
        }
        return input_[offset_++];
    }

    const platform::Bytes& input_;
    size_t offset_ = 0;
};

// Writes the shortest form: 5 becomes 05, 200 becomes 81 C8 and 300 becomes 82 01 2C.
void appendLength(platform::Bytes& out, size_t length) {
    if (length < 0x80) {
        out.push_back(static_cast<uint8_t>(length));
        return;
    }
    uint8_t count = 0;
    for (size_t rest = length; rest != 0; rest >>= 8) {
        ++count;
    }
    out.push_back(static_cast<uint8_t>(0x80 + count));
    for (int shift = (count - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(length >> shift));
    }
}

} // namespace

uint32_t EMVTLV::unsignedValue() const {
    uint32_t value = 0;
    for (uint8_t byte : data_) {
        // Earlier bytes are shifted out at the top, so 01 02 03 04 05 gives 0x02030405. An empty
        // value gives 0.
        value = (value << 8) | byte;
    }
    return value;
}

std::string EMVTLV::description() const {
    std::string value;
    if (isCardData(tag_)) {
        value = std::to_string(data_.size()) + " bytes";
    } else {
        value = platform::hexString(data_);
    }
    char tag[16];
    std::snprintf(tag, sizeof tag, "%x", static_cast<unsigned>(tag_));
    return "Tag: " + std::string(tag) + " (" + value + ")";
}

platform::Result<std::vector<EMVTLV>> EMVTLV::decodeTags(const platform::Bytes& encoded) {
    if (encoded.empty()) {
        return PREFIX_makeError(kInvalidData, "No TLV data");
    }
    std::vector<EMVTLV> tags;
    Reader reader(encoded);
    while (!reader.atEnd()) {
        auto tag = reader.tag();
        if (!tag) {
            return PREFIX_makeError(kInvalidData, "TLV data cut short");
        }
        auto length = reader.length(kMaxLength);
        if (!length) {
            return PREFIX_makeError(kInvalidData, "Invalid TLV length");
        }
        if (!reader.fits(*length)) {
            return PREFIX_makeError(kInvalidData, "TLV data cut short");
        }
        tags.emplace_back(*tag, reader.take(*length));
    }
    return tags;
}

platform::Bytes EMVTLV::encodeTags(const std::vector<EMVTLV>& tags) {
    platform::Bytes out;
    for (const auto& element : tags) {
        // The high byte is written only when it is not zero: 0x9F02 becomes 9F 02, and 0x5A stays
        // one byte.
        if (element.tag_ & 0xFF00) {
            out.push_back(static_cast<uint8_t>(element.tag_ >> 8));
        }
        out.push_back(static_cast<uint8_t>(element.tag_));
        appendLength(out, element.data_.size());
        out.insert(out.end(), element.data_.begin(), element.data_.end());
    }
    return out;
}

std::vector<EMVTLV> EMVTLV::findTag(int tag, const std::vector<EMVTLV>& tags) {
    std::vector<EMVTLV> found;
    std::copy_if(tags.begin(), tags.end(), std::back_inserter(found),
                 [tag](const EMVTLV& element) { return element.tag_ == tag; });
    return found;
}

std::optional<EMVTLV> EMVTLV::findLastTag(int tag, const std::vector<EMVTLV>& tags) {
    auto last = std::find_if(tags.rbegin(), tags.rend(),
                             [tag](const EMVTLV& element) { return element.tag_ == tag; });
    if (last == tags.rend()) {
        return std::nullopt;
    }
    return *last;
}

uint32_t EMVTLV::lastTagValue(int tag, const std::vector<EMVTLV>& tags) {
    auto last = findLastTag(tag, tags);
    // A stored value can be 0 as well; findLastTag tells that apart from an absent tag.
    return last ? last->unsignedValue() : 0;
}

void EMVTLV::secureZero(std::vector<EMVTLV>& tags) {
    for (auto& element : tags) {
        // The elements and their tags stay in the list; only the values go.
        platform::secureZero(element.data_);
    }
}

} // namespace payment
