/*
 * Converts through mbedtls in two passes: a call without a buffer reports the size needed, and a
 * second call fills a buffer of that size, which is then cut to the length written.
 */
#include "platform/foundation/Base64.h"

#include <mbedtls/base64.h>

namespace platform {

std::string base64Encode(const Bytes& data) {
    size_t needed = 0;
    mbedtls_base64_encode(nullptr, 0, &needed, data.data(), data.size());
    std::string out(needed, '\0');
    size_t written = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written,
                              data.data(), data.size()) != 0) {
        return {};
    }
    // The size needed includes the encoder's terminating zero and the length written does not:
    // three bytes need 5 and give 4.
    out.resize(written);
    return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
    // The decoder tolerates a missing final quantum; a truncated transfer must not pass as data.
    size_t significant = 0;
    for (char c : text) {
        significant += (c != ' ' && c != '\r' && c != '\n') ? 1 : 0;
    }
    // Padding counts, spaces and line breaks do not: "QUI=" passes, "QUI" is refused.
    if (significant % 4 != 0) {
        return std::nullopt;
    }
    auto in = reinterpret_cast<const unsigned char*>(text.data());
    size_t needed = 0;
    int rc = mbedtls_base64_decode(nullptr, 0, &needed, in, text.size());
    // Other errors are expected here, as no buffer was given.
    if (rc == MBEDTLS_ERR_BASE64_INVALID_CHARACTER) {
        return std::nullopt;
    }
    Bytes out(needed);
    size_t written = 0;
    if (mbedtls_base64_decode(out.data(), out.size(), &written, in, text.size()) != 0) {
        return std::nullopt;
    }
    out.resize(written);
    return out;
}

} // namespace platform
