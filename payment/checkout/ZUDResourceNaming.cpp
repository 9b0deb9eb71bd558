/*
 * Turns an image URL into the file name it is cached under. A URL whose last path component starts
 * with the temporary prefix keeps that component, and any other URL becomes its MD5 in
 * hexadecimal. Names from newTemporaryImageName carry the prefix, so cacheFileNameForUrlString
 * gives them back unchanged.
 */
#include "payment/checkout/ZUDResourceNaming.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>

#include <mbedtls/md.h>

namespace payment {

namespace {

// digitFormat must give exactly two characters for a byte, since digits has room for two and the
// terminator; callers pick the letter case with it.
std::string hex(const uint8_t* bytes, size_t count, const char* digitFormat) {
    std::string out;
    char digits[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, digitFormat, bytes[i]);
        out += digits;
    }
    return out;
}

} // namespace

std::string lastPathComponent(const std::string& path) {
    const auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path.empty() ? "" : "/";
    // Searching back from end skips trailing slashes: "a/b//" has end 2 and slash 1, which gives
    // "b".
    const auto slash = path.rfind('/', end);
    const auto begin = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(begin, end + 1 - begin);
}

bool isTemporaryImageUrlString(const std::string& urlString) {
    return lastPathComponent(urlString).starts_with(temporaryImagePrefix);
}

std::string md5Hex(const std::string& text) {
    std::array<uint8_t, 16> digest{};
    mbedtls_md(mbedtls_md_info_from_type(MBEDTLS_MD_MD5),
               reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    return hex(digest.data(), digest.size(), "%02x");
}

std::string cacheFileNameForUrlString(const std::string& urlString) {
    return isTemporaryImageUrlString(urlString) ? lastPathComponent(urlString) : md5Hex(urlString);
}

std::string newTemporaryImageName() {
    std::random_device source;
    std::array<uint8_t, 16> id{};
    for (auto& byte : id)
        byte = static_cast<uint8_t>(source());
    // A random UUID has version 4 and the variant bits 10, so 0xFF becomes 0x4F here and 0xBF
    // below.
    id[6] = static_cast<uint8_t>((id[6] & 0x0f) | 0x40);
    id[8] = static_cast<uint8_t>((id[8] & 0x3f) | 0x80);
    const std::string digits = hex(id.data(), id.size(), "%02X");
    return std::string(temporaryImagePrefix) + digits.substr(0, 8) + "-" + digits.substr(8, 4) +
           "-" + digits.substr(12, 4) + "-" + digits.substr(16, 4) + "-" + digits.substr(20) +
           ".jpeg";
}

} // namespace payment
