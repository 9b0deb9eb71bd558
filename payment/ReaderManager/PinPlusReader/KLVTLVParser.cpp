/*
 * Decodes a byte string of tag, length and value elements into a map. A cursor class reads one
 * part at a time and answers with an empty optional on any fault, which the parser turns into no
 * result for the whole input.
 */
#include "payment/ReaderManager/PinPlusReader/KLVTLVParser.h"

#include <cstddef>

namespace payment {

namespace {

// Longer tags would not fit the tag number.
constexpr size_t maximumTagLength = 8;

// Holds a reference, so the data must outlive it. The calls must follow the order skipFiller(),
// tag(), length(), value(): tag() and length() read their first byte unchecked and rely on the
// step before having left one.
class Reader {
public:
    explicit Reader(const platform::Bytes& data) : data_(data) {}

    // Skips filler bytes; false when nothing but filler was left.
    bool skipFiller() {
        while (at_ < data_.size() && data_[at_] == 0x00) {
            ++at_;
        }
        return at_ < data_.size();
    }

    std::optional<uint64_t> tag() {
        uint64_t number = data_[at_];
        // Low five bits all set mean more tag bytes follow, each but the last with its top bit
        // set. 9F 02 gives the number 0x9F02.
        bool continues = (data_[at_] & 0x1F) == 0x1F;
        ++at_;
        for (size_t length = 1; continues; ++length) {
            if (at_ >= data_.size() || length == maximumTagLength) {
                return std::nullopt;
            }
            continues = (data_[at_] & 0x80) != 0;
            number = number << 8 | data_[at_++];
        }
        // A tag needs at least one byte after it, which length() reads without a check.
        if (at_ >= data_.size()) {
            return std::nullopt;
        }
        return number;
    }

    std::optional<size_t> length() {
        uint8_t first = data_[at_++];
        // A single byte up to 0x80 is the length itself, so 0x80 means 128 here.
        if (first <= 0x80) {
            return first;
        }
        if (first == 0xFF) {
            return std::nullopt;
        }
        // The low seven bits give the number of length bytes: 0x82 gives 2, so 82 01 00 means 256.
        // For 0xFF this sum would be -1, hence the earlier refusal.
        size_t count = static_cast<size_t>(((first + 1) & 0x7F) - 1);
        if (count > remaining()) {
            return std::nullopt;
        }
        size_t value = 0;
        for (size_t i = 0; i < count; ++i) {
            value = value << 8 | data_[at_++];
            // Anything beyond the data is refused anyway; stopping here keeps the sum in range.
            if (value > data_.size()) {
                return std::nullopt;
            }
        }
        return value;
    }

    std::optional<platform::Bytes> value(size_t length) {
        // An element with an empty value makes the whole input fail.
        if (length == 0 || length > remaining()) {
            return std::nullopt;
        }
        auto first = data_.begin() + static_cast<long>(at_);
        at_ += length;
        return platform::Bytes(first, first + static_cast<long>(length));
    }

    bool atEnd() const { return at_ >= data_.size(); }

private:
    size_t remaining() const { return data_.size() - at_; }

    const platform::Bytes& data_;
    size_t at_ = 0;
};

} // namespace

std::optional<KLVTLVDictionary> KLVTLVParser::dictionaryFromTLVData(const platform::Bytes& data) {
    if (data.empty()) {
        return std::nullopt;
    }
    KLVTLVDictionary dictionary;
    Reader reader(data);
    while (!reader.atEnd()) {
        // Filler is accepted before an element but not after the last one: 01 01 AA 00 gives no
        // result.
        if (!reader.skipFiller()) {
            return std::nullopt;
        }
        auto tag = reader.tag();
        auto length = tag ? reader.length() : std::nullopt;
        auto value = length ? reader.value(*length) : std::nullopt;
        if (!value || *tag == 0) {
            return std::nullopt;
        }
        // When a tag occurs twice, the later value replaces the earlier.
        dictionary[*tag] = std::move(*value);
    }
    return dictionary;
}

} // namespace payment
