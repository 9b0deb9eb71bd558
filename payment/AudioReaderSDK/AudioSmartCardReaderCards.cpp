/*
 * Sends card and system commands to the reader through command() and turns the replies into
 * results. A power-on answer is kept in savedATR_, which cardMutex_ guards, so savedATR() can hand
 * it out later. A financial read runs in a fixed order: the encrypted reply is parsed, its key
 * version and serial number select an RSA block, and reply and block together form the returned
 * data. The completion variants run the same blocking methods and pass their outcome on; the
 * financial one adds a second command for the masked card.
 */
#include "payment/AudioReaderSDK/ASCCardCommands.h"
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCFinancialCardReply.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/ASCTrace.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/foundation/SecureZero.h"

#include <algorithm>
#include <cmath>

namespace payment {

namespace {

using namespace asccard;

constexpr double kAckTimeout = 1.5;

// The text becomes a string_view, so it must be a non-null, null-terminated string.
platform::Error invalidLength(const char* what) {
    return PREFIX_makeError(ASCStatus_STATUS_INVALID_LENGTH, "%@ is too short",
                            {std::string_view(what)});
}

platform::Error invalidArgument(const char* name) {
    return PREFIX_makeError(-9, "Invalid argument: %@", {std::string_view(name)});
}

// Holds the masked card between the background read and the completion on the main queue, and
// wipes it when the last copy of the completion's closure lets go of it.
struct MaskedCard {
    // Stays empty unless the masked read succeeds, so the destructor has to test it before wiping.
    std::optional<ASCMaskedCardDictionary> dictionary;
    ~MaskedCard() {
        if (dictionary) {
            secureZero(*dictionary);
        }
    }
};

} // namespace

platform::Result<platform::Bytes> AudioSmartCardReader::scPowerOn() {
    PREFIX_LOG("scPowerOn");
    // The slot has to be enabled before the power-on command goes out. If enabling fails, nothing
    // more is sent and savedATR_ keeps its earlier value.
    if (auto enabled = command(kTypeCard, kEnableSlot, {}, 0.7, kAckTimeout, false); !enabled) {
        return enabled.error();
    }
    auto atr = command(kTypeCard, kPowerOn, {}, 3.0, kAckTimeout, false);
    if (atr) {
        // The lock covers just the assignment, not the exchange with the card, so a thread calling
        // savedATR() never waits for the reader. A failed power-on leaves the earlier answer in
        // place.
        std::lock_guard lock(cardMutex_);
        savedATR_ = *atr;
    }
    return atr;
}

void AudioSmartCardReader::scPowerOnWithCompletionBlock(DataCompletion completion) {
    completeData([this] { return scPowerOn(); }, std::move(completion));
}

platform::Result<void> AudioSmartCardReader::scPowerOff() {
    PREFIX_LOG("scPowerOff");
    if (auto off = command(kTypeCard, kPowerOff, {}, 0.7, kAckTimeout, false); !off) {
        return off.error();
    }
    return {};
}

void AudioSmartCardReader::scPowerOffWithCompletionBlock(StatusCompletion completion) {
    completeStatus([this] { return scPowerOff(); }, std::move(completion));
}

platform::Result<platform::Bytes>
AudioSmartCardReader::scEncryptedCAPDU(const platform::Bytes& capdu) {
    // The command travels behind kApduPrefix zero bytes, so the request is always that much longer
    // than capdu, and an empty capdu still sends the prefix.
    platform::Bytes request(kApduPrefix + capdu.size(), 0x00);
    std::copy(capdu.begin(), capdu.end(), request.begin() + kApduPrefix);
    auto reply = command(kTypeCard, kEncryptedCAPDU, request, 2.0, kAckTimeout, false);
    if (!reply) {
        return reply.error();
    }
    // The reply carries a prefix of the same length. Without this check the range below would
    // start past the end of a shorter reply; a reply of exactly the prefix gives an empty result.
    if (reply->size() < kApduPrefix) {
        return invalidLength("The card's reply");
    }
    return platform::Bytes(reply->begin() + kApduPrefix, reply->end());
}

platform::Result<platform::Bytes> AudioSmartCardReader::scRandom() {
    return command(kTypeSystem, kRandom, {}, 2.0, kAckTimeout, false);
}

platform::Result<int> AudioSmartCardReader::msTest(float) {
    auto reply = command(kTypeSystem, kHeadTest, {}, 20.0, kAckTimeout, false);
    if (!reply) {
        return reply.error();
    }
    // The result is the reply's first byte, 0 to 255, so an empty reply has to be refused before
    // it is indexed.
    if (reply->empty()) {
        return invalidLength("The head test's reply");
    }
    return static_cast<int>((*reply)[0]);
}

platform::Result<platform::Bytes>
AudioSmartCardReader::getFinancialCardDataUsingEncryption(int, double timeout) {
    PREFIX_LOG("getFinancialCardDataUsingEncryption");
    // A time-out that is not a plain number of seconds has no byte to send and no wait to
    // bound, and converting it to an integer would be undefined.
    if (!std::isfinite(timeout) || timeout < 0) {
        return invalidArgument("timeout");
    }
    // The wait is sent as whole seconds in one byte. The fraction is dropped and the remainder by
    // 256 taken while the value is still a double, because casting a double above 255 to uint8_t
    // is undefined: 300.7 becomes 300, then 44. The host's own wait uses the unreduced value plus
    // one second, here 301.7.
    const auto seconds = static_cast<uint8_t>(std::fmod(std::trunc(timeout), 256.0));
    auto reply =
        command(kTypeCard, kFinancialRead, {0x00, seconds}, timeout + 1.0, kAckTimeout, false);
    if (!reply) {
        return reply.error();
    }
    auto fields = ASCFinancialCardReply::parse(*reply);
    if (!fields) {
        return fields.error();
    }
    // The block depends on fields inside the reply, so parsing must come first. If the lookup
    // fails, the card data is not returned at all.
    auto rsaBlock = getRSABlock(fields->keyVersion, fields->serialNumber);
    if (!rsaBlock) {
        return rsaBlock.error();
    }
    return ASCFinancialCardReply::encryptedCardData(*reply, *rsaBlock);
}

void AudioSmartCardReader::getFinancialCardDataUsingEncryption(int encryption,
                                                               FinancialCardCompletion completion) {
    // A time-out of zero passes the check in the blocking read: the byte sent is 0 and the host
    // waits 0.0 + 1.0 seconds.
    getFinancialCardDataUsingEncryption(encryption, 0.0, std::move(completion));
}

void AudioSmartCardReader::getFinancialCardDataUsingEncryption(int encryption, double timeout,
                                                               FinancialCardCompletion completion) {
    // The outer closure does the blocking reads; the function it returns carries just the finished
    // values to the completion.
    inBackground(
        [this, encryption, timeout, completion = std::move(completion)]() -> std::function<void()> {
            auto data = getFinancialCardDataUsingEncryption(encryption, timeout);
            // The status is this read's own: the masked read's when it failed after the data.
            int64_t status = ASCStatus_STATUS_OK;
            std::optional<platform::Bytes> encrypted;
            // std::function copies its closure, so the card is held through a shared pointer: the
            // copies refer to one MaskedCard and no second copy of the dictionary is left behind.
            auto masked = std::make_shared<MaskedCard>();
            if (!data) {
                status = data.error().code;
            } else {
                encrypted = std::move(*data);
                // The masked read is attempted after a successful encrypted read. If it fails, the
                // completion still receives the encrypted data, together with the failure's code
                // and no dictionary.
                auto card = msGetFinancialCardMaskedData();
                if (card) {
                    masked->dictionary = maskedCardDictionary(*card);
                } else {
                    status = card.error().code;
                }
            }
            // With no completion there is nothing to deliver, but both reads have already taken
            // place.
            if (!completion) {
                return {};
            }
            return [completion, status, encryption, encrypted = std::move(encrypted), masked] {
                completion(status, encryption, encrypted, masked->dictionary);
            };
        });
}

platform::Result<ASCFinancialCardInfo> AudioSmartCardReader::msGetFinancialCardMaskedData() {
    auto reply = command(kTypeCard, kMaskedData, {}, 0.7, kAckTimeout, false);
    if (!reply) {
        return reply.error();
    }
    auto card = ASCFinancialCardInfo::fromMaskedReply(*reply);
    // The raw reply is wiped whether or not parsing succeeded, and it must stay intact until
    // fromMaskedReply has read it.
    platform::secureZero(*reply);
    return card;
}

std::optional<platform::Bytes> AudioSmartCardReader::savedATR() const {
    std::lock_guard lock(cardMutex_);
    return savedATR_;
}

} // namespace payment
