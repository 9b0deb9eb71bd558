/*
 * Holds MD5 and SHA-256 digests in one fixed-size buffer, with a type number that tells how many
 * of its leading bytes count. A value comes from hashing bytes, from copying a ready digest or
 * from a JSON archive. The hex text is made from the counted bytes only, and the two string
 * functions at the end hash a text and return that hex directly.
 */
#include "payment/model/HashValue.h"

#include "platform/foundation/Base64.h"

#include <mbedtls/md5.h>
#include <mbedtls/sha256.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace payment {

namespace {

constexpr size_t kMD5Length = 16;
constexpr size_t kSHA256Length = 32;

std::optional<size_t> digestLength(int32_t type) {
    switch (type) {
    case HashValueTypeMD5:
        return kMD5Length;
    case HashValueTypeSHA256:
        return kSHA256Length;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<HashValue> HashValue::initWithBuffer(const platform::Bytes& bytes, int32_t type) {
    std::optional<size_t> length = digestLength(type);
    // Too few bytes are refused, but extra ones are ignored: 20 bytes given as MD5 keep their
    // first 16.
    if (!length || bytes.size() < *length) {
        return std::nullopt;
    }
    HashValue hash(type);
    std::copy_n(bytes.begin(), *length, hash.value_.begin());
    return hash;
}

HashValue HashValue::initHashValueMD5HashWithBytes(const uint8_t* bytes, size_t length) {
    HashValue hash(HashValueTypeMD5);
    mbedtls_md5_ret(bytes, length, hash.value_.data());
    return hash;
}

HashValue HashValue::md5HashWithData(const platform::Bytes& data) {
    return initHashValueMD5HashWithBytes(data.data(), data.size());
}

HashValue HashValue::initSha256HashWithBytes(const uint8_t* bytes, size_t length) {
    HashValue hash(HashValueTypeSHA256);
    // The final 0 selects SHA-256; a 1 would compute SHA-224.
    mbedtls_sha256_ret(bytes, length, hash.value_.data(), 0);
    return hash;
}

HashValue HashValue::sha256HashWithData(const platform::Bytes& data) {
    return initSha256HashWithBytes(data.data(), data.size());
}

Json HashValue::encodeWithCoder() const {
    // The whole buffer is stored whatever the type, so the archived type is needed to know how
    // much of it is digest.
    platform::Bytes buffer(value_.begin(), value_.end());
    return Json{{"value", platform::base64Encode(buffer)}, {"type", type_}};
}

std::optional<HashValue> HashValue::initWithCoder(const Json& archive) {
    if (!archive.is_object()) {
        return std::nullopt;
    }
    auto value = archive.find("value");
    auto type = archive.find("type");
    if (value == archive.end() || !value->is_string() || type == archive.end() ||
        !type->is_number_integer()) {
        return std::nullopt;
    }
    std::optional<platform::Bytes> stored =
        platform::base64Decode(value->get_ref<const std::string&>());
    long long typeNumber = type->get<long long>();
    // The range is tested before the cast to 32 bits, which would turn 4294967297 into 1.
    if (!stored || typeNumber < INT32_MIN || typeNumber > INT32_MAX) {
        return std::nullopt;
    }
    HashValue hash(static_cast<int32_t>(typeNumber));
    // The smaller size limits the copy: a long archive cannot run past the buffer, and a short one
    // fills only its front.
    std::copy_n(stored->begin(), std::min(stored->size(), kBufferSize), hash.value_.begin());
    return hash;
}

std::string HashValue::description() const {
    std::string out;
    // A type other than the two known ones has length 0 and gives an empty text.
    size_t length = digestLength(type_).value_or(0);
    for (size_t i = 0; i < length; ++i) {
        char pair[3];
        // The leading zero is kept, so byte 10 becomes "0a" and the text has 32 characters for MD5
        // and 64 for SHA-256.
        std::snprintf(pair, sizeof pair, "%02x", value_[i]);
        out += pair;
    }
    return out;
}

uint64_t HashValue::hash() const {
    uint64_t first;
    // Digest bits are spread evenly, so the first eight bytes serve as a hash without more mixing.
    // Copying them avoids reading the byte buffer at an unsuitable alignment; the number depends
    // on the machine's byte order.
    std::memcpy(&first, value_.data(), sizeof first);
    return first;
}

std::string md5String(std::string_view text) {
    // The bytes of the text are hashed as they stand, with no terminator and no change of
    // encoding.
    return HashValue::initHashValueMD5HashWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                                    text.size())
        .description();
}

std::string sha256String(std::string_view text) {
    return HashValue::initSha256HashWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                              text.size())
        .description();
}

} // namespace payment
