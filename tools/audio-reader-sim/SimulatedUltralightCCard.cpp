/*
 * Adds key authentication to the simulated ISO 14443 A card. A 0x1A frame draws a random
 * challenge, and the 0xAF frame after it must return that challenge rotated and enciphered before
 * the card sends its own proof. Other frames go to the base class, and writes it accepts in the
 * key pages also change the key used from then on.
 */
#include "tools/audio-reader-sim/SimulatedUltralightCCard.h"

#include <mbedtls/des.h>

#include <algorithm>
#include <random>

namespace ascsim {

namespace {

constexpr uint8_t kAuthFailed = 20;

SimulatedIso14443ACard::Setup ultralightC() {
    SimulatedIso14443ACard::Setup setup;
    setup.atqa1 = 0x44;
    setup.atqa2 = 0x00;
    setup.sak = 0x00;
    setup.uid = {0x04, 0x51, 0x3A, 0x6A, 0x2B, 0x2C, 0x80};
    setup.pages = 48;
    return setup;
}

// Two-key Triple-DES in CBC mode from a zero IV, the card's side of the exchange.
platform::Bytes cipher(const std::array<uint8_t, 16>& key, bool encrypt,
                       const platform::Bytes& input) {
    // CBC works on whole 8-byte blocks; the callers pass 8 or 16 bytes. The IV starts at zero on
    // each call, so nothing chains from one message to the next.
    mbedtls_des3_context context;
    mbedtls_des3_init(&context);
    if (encrypt) {
        mbedtls_des3_set2key_enc(&context, key.data());
    } else {
        mbedtls_des3_set2key_dec(&context, key.data());
    }
    unsigned char iv[8] = {};
    platform::Bytes output(input.size());
    mbedtls_des3_crypt_cbc(&context, encrypt ? MBEDTLS_DES_ENCRYPT : MBEDTLS_DES_DECRYPT,
                           input.size(), iv, input.data(), output.data());
    mbedtls_des3_free(&context);
    return output;
}

platform::Bytes rotatedLeft(platform::Bytes bytes) {
    std::rotate(bytes.begin(), bytes.begin() + 1, bytes.end());
    return bytes;
}

} // namespace

SimulatedUltralightCCard::SimulatedUltralightCCard(std::array<uint8_t, 16> key)
    : SimulatedIso14443ACard(ultralightC()), key_(key) {}

RfCardReply SimulatedUltralightCCard::answer(const platform::Bytes& frame) {
    if (frame.size() == 2 && frame[0] == 0x1A && frame[1] == 0x00) {
        return challenge();
    }
    if (!frame.empty() && frame[0] == 0xAF) {
        return verify(frame);
    }
    // The base class answers first, so a write it refuses leaves the key as it was. Six bytes are
    // the command, the page and the page's four bytes.
    auto reply = SimulatedIso14443ACard::answer(frame);
    if (reply.status == 0 && frame.size() == 6 && frame[0] == 0xA2 && frame[1] >= 0x2C &&
        frame[1] <= 0x2F) {
        storeKeyPage(frame[1], platform::Bytes(frame.begin() + 2, frame.end()));
    }
    return reply;
}

RfCardReply SimulatedUltralightCCard::challenge() {
    std::random_device random;
    std::generate(rndB_.begin(), rndB_.end(), [&random] { return static_cast<uint8_t>(random()); });
    challenged_ = true;
    // A new challenge ends an earlier authentication until its own answer is verified.
    authenticated_ = false;
    auto encrypted = cipher(key_, true, platform::Bytes(rndB_.begin(), rndB_.end()));
    encrypted.insert(encrypted.begin(), 0xAF);
    return cardAnswers(encrypted);
}

RfCardReply SimulatedUltralightCCard::verify(const platform::Bytes& frame) {
    if (!challenged_ || frame.size() != 17) {
        return RfCardReply{kAuthFailed, {}};
    }
    // Cleared before the comparison, so a wrong answer uses up the challenge. The 17 bytes are
    // 0xAF and two enciphered 8-byte numbers.
    challenged_ = false;
    auto plain = cipher(key_, false, platform::Bytes(frame.begin() + 1, frame.end()));
    platform::Bytes rndA(plain.begin(), plain.begin() + 8);
    platform::Bytes rndB2(plain.begin() + 8, plain.end());
    if (rndB2 != rotatedLeft(platform::Bytes(rndB_.begin(), rndB_.end()))) {
        return RfCardReply{kAuthFailed, {}};
    }
    authenticated_ = true;
    auto proof = cipher(key_, true, rotatedLeft(rndA));
    proof.insert(proof.begin(), 0x00);
    return cardAnswers(proof);
}

void SimulatedUltralightCCard::storeKeyPage(int page, const platform::Bytes& bytes) {
    // Page 0x2C holds key bytes 7..4, 0x2D bytes 3..0, 0x2E bytes 15..12, 0x2F bytes 11..8.
    static constexpr int firstByte[] = {7, 3, 15, 11};
    // Page 0x2D starts at key byte 3, so its four bytes land in key_[3], key_[2], key_[1] and
    // key_[0]. The table covers pages 0x2C to 0x2F, the range answer() lets through.
    int first = firstByte[page - 0x2C];
    for (int i = 0; i < 4; ++i) {
        key_[static_cast<size_t>(first - i)] = bytes[static_cast<size_t>(i)];
    }
}

} // namespace ascsim
