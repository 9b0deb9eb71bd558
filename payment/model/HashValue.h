#pragma once

#include "payment/model/Value.h"

#include "platform/foundation/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace payment {

enum HashValueType : int32_t {
    HashValueTypeMD5 = 0,
    HashValueTypeSHA256 = 1,
};

// An MD5 or SHA-256 digest as a value: copyable, comparable and archivable.
class HashValue {
public:
    static constexpr size_t kBufferSize = 48;

    // Copies the digest out of `bytes`: 16 bytes for MD5, 32 for SHA-256. None for another type
    // or when `bytes` holds fewer than the digest's length.
    static std::optional<HashValue> initWithBuffer(const platform::Bytes& bytes, int32_t type);
    static HashValue initHashValueMD5HashWithBytes(const uint8_t* bytes, size_t length);
    static HashValue md5HashWithData(const platform::Bytes& data);
    static HashValue initSha256HashWithBytes(const uint8_t* bytes, size_t length);
    static HashValue sha256HashWithData(const platform::Bytes& data);

    // The archive form: {"value": the 48 buffer bytes in Base64, "type": the type}.
    Json encodeWithCoder() const;
    // Copies at most 48 stored bytes; none when "value" is not Base64 or "type" not an integer.
    static std::optional<HashValue> initWithCoder(const Json& archive);

    const std::array<uint8_t, kBufferSize>& value() const { return value_; }
    int32_t type() const { return type_; }
    // The digest as lower-case hexadecimal: 32 characters for MD5, 64 for SHA-256, else empty.
    std::string description() const;
    // The first 8 buffer bytes as an unsigned integer in the processor's byte order.
    uint64_t hash() const;
    bool operator==(const HashValue& other) const = default;

private:
    HashValue(int32_t type) : type_(type) {}

    std::array<uint8_t, kBufferSize> value_{};
    int32_t type_ = HashValueTypeMD5;
};

// The lower-case hexadecimal digest of the text's UTF-8 bytes.
std::string md5String(std::string_view text);
std::string sha256String(std::string_view text);

} // namespace payment
