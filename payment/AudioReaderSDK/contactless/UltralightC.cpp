/*
 * Proves to the card that the host holds a 16-byte key, and the reverse, in two exchanges.
 * authenticate decrypts the card's challenge into RndB, answerChallenge sends back a token built
 * from it and a new RndA, and authenticate then checks that the card returns RndA rotated. Both
 * random numbers and the token live in Secrets until authenticate returns.
 */
#include "payment/AudioReaderSDK/contactless/Mifare.h"
#include "payment/AudioReaderSDK/contactless/RFCardFrame.h"
#include "payment/AudioReaderSDK/contactless/TripleDes.h"

#include "platform/foundation/SecureZero.h"

#include <algorithm>
#include <array>

namespace payment {

namespace {

constexpr uint8_t kAuthenticate = 0x1A;
constexpr uint8_t kAuthenticateNext = 0xAF;

using Block = std::array<uint8_t, 8>;

// The eight bytes after the answer's first byte; nothing when the answer is shorter.
std::optional<Block> answerBlock() {
    auto answer = rfReplyData();
    // Nine is the first byte plus a block; bytes beyond the ninth are ignored. Callers turn the
    // empty result into a timeout.
    if (answer.size() < 9) {
        return std::nullopt;
    }
    Block block{};
    std::copy(answer.begin() + 1, answer.begin() + 9, block.begin());
    platform::secureZero(answer);
    return block;
}

// Works on a copy, so the caller's block keeps its order: 01 02 03 04 05 06 07 08 gives 02 03 04
// 05 06 07 08 01.
Block rotatedLeft(Block block) {
    std::rotate(block.begin(), block.begin() + 1, block.end());
    return block;
}

struct Secrets {
    Block rndA{};
    Block rndB{};
    std::array<uint8_t, 16> token{};
    // Runs on each return from authenticate, including the early ones.
    ~Secrets() {
        platform::secureZero(rndA.data(), rndA.size());
        platform::secureZero(rndB.data(), rndB.size());
        platform::secureZero(token.data(), token.size());
    }
};

// Step two: the host's answer, encrypt(RndA followed by RndB rotated), after 0xAF.
int answerChallenge(int kind, const uint8_t* key16, Secrets& secrets) {
    if (!secureRandomBytes(secrets.rndA.data(), secrets.rndA.size())) {
        return kRFCommandFailed;
    }
    std::array<uint8_t, 16> plain{};
    Block rotated = rotatedLeft(secrets.rndB);
    std::copy(secrets.rndA.begin(), secrets.rndA.end(), plain.begin());
    std::copy(rotated.begin(), rotated.end(), plain.begin() + 8);
    bool encrypted = tripleDesCbc(key16, true, plain.data(), secrets.token.data(), plain.size());
    platform::secureZero(plain.data(), plain.size());
    platform::secureZero(rotated.data(), rotated.size());
    if (!encrypted) {
        return kRFCommandFailed;
    }
    // The frame is 17 bytes long: the command byte and the 16-byte token.
    auto frame =
        rc663::cardFrame({kAuthenticateNext}, {{secrets.token.data(), secrets.token.size()}});
    return rc663::sendCardFrame(kind, frame);
}

int authenticate(int kind, const uint8_t* key16) {
    Secrets secrets;
    std::vector<uint8_t> start{kAuthenticate, 0x00};
    int result = rc663::sendCardFrame(kind, start);
    if (result != kRFOk) {
        return result;
    }
    auto challenge = answerBlock();
    if (!challenge) {
        return kRFTimeout;
    }
    // RndB has to be in place before answerChallenge, which rotates it into the token.
    bool decrypted = tripleDesCbc(key16, false, challenge->data(), secrets.rndB.data(), 8);
    platform::secureZero(challenge->data(), challenge->size());
    if (!decrypted) {
        return kRFCommandFailed;
    }
    result = answerChallenge(kind, key16, secrets);
    if (result != kRFOk) {
        return result;
    }
    auto proof = answerBlock();
    if (!proof) {
        return kRFTimeout;
    }
    Block rndA2{};
    decrypted = tripleDesCbc(key16, false, proof->data(), rndA2.data(), 8);
    // The card proves it holds the key by returning our challenge rotated.
    bool proven = decrypted && rndA2 == rotatedLeft(secrets.rndA);
    platform::secureZero(rndA2.data(), rndA2.size());
    return proven ? kRFOk : kRFCommandFailed;
}

} // namespace

int mfUlcAuth(int slot, const uint8_t* key16) {
    auto card = rfGetCardSlot(slot);
    if (!card || key16 == nullptr) {
        return kRFInvalidParameter;
    }
    int result = authenticate(card->kind, key16);
    // A refused slot or null key has returned earlier and leaves needSelect alone; a failed
    // exchange of either kind sets it.
    if (result != kRFOk) {
        rc663::locked([](rc663::LibraryState& library) { return library.needSelect = 1; });
    }
    return result;
}

} // namespace payment
