// What the audio smart-card reader answers to the driver's own calls: every command frame the
// driver writes is answered with the next record of the input, framed as the reader frames its
// responses (so the check sum always holds), and an error status once the records run out. The
// first byte picks the calls: the card wait, the financial card reads, protected mode and the
// reader-sealed session key, key management, the encrypted magnetic head, the kernel's records,
// or the device information and the encrypted channel. A record is a status byte (its top bit
// asks the reader to seal the record's first 16 data bytes as its session key for the driver's
// key, as a reader does in its RSA block), a 16-bit length and the data. Whatever comes back,
// every call returns and answers a value or an error.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/keychain/Keychain.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/AudioReaderSessionCrypto.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/rsa.h>

#include <algorithm>
#include <map>
#include <mutex>

using namespace payment;
using platform::Bytes;

namespace {

constexpr uint8_t kSealFlag = 0x80;
constexpr uint8_t kGeneralError = 1;
constexpr size_t kSessionKeySize = 16;

// The driver's RSA key pair, made once per run of the fuzzer and never kept.
struct DriverKey {
    Bytes exponent = Bytes(256);
    Bytes modulus = Bytes(256);
    DriverKey() {
        mbedtls_entropy_context entropy;
        mbedtls_ctr_drbg_context drbg;
        mbedtls_rsa_context rsa;
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        mbedtls_rsa_init(&rsa, MBEDTLS_RSA_PKCS_V15, 0);
        const bool made =
            mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0) == 0 &&
            mbedtls_rsa_gen_key(&rsa, mbedtls_ctr_drbg_random, &drbg, 2048, 65537) == 0 &&
            mbedtls_rsa_export_raw(&rsa, modulus.data(), modulus.size(), nullptr, 0, nullptr, 0,
                                   exponent.data(), exponent.size(), nullptr, 0) == 0;
        mbedtls_rsa_free(&rsa);
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
        fuzz::require(made);
    }
};

const DriverKey& driverKey() {
    static const DriverKey key;
    return key;
}

// The desktop's secret store, in memory.
class MemoryKeychain final : public platform::Keychain {
public:
    platform::Result<void> setSecret(const std::string& service, const std::string& account,
                                     const std::string& secret) override {
        secrets_[{service, account}] = secret;
        return {};
    }
    std::optional<std::string> secret(const std::string& service,
                                      const std::string& account) override {
        auto found = secrets_.find({service, account});
        return found == secrets_.end() ? std::nullopt : std::optional(found->second);
    }
    platform::Result<void> removeSecret(const std::string& service,
                                        const std::string& account) override {
        secrets_.erase({service, account});
        return {};
    }
    std::string description() const override { return "memory"; }

private:
    std::map<std::pair<std::string, std::string>, std::string> secrets_;
};

// The reader's answers, one record of the input to each command frame.
class Replies {
public:
    Replies(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    Bytes next() {
        if (at_ + 3 > size_) {
            return buildResponseFrame(kGeneralError, {});
        }
        const uint8_t status = data_[at_];
        const size_t length = std::min<size_t>({size_t{data_[at_ + 1]} << 8 | data_[at_ + 2],
                                                ascframe::kMaxResponseData, size_ - at_ - 3});
        Bytes reply(data_ + at_ + 3, data_ + at_ + 3 + length);
        at_ += 3 + length;
        if ((status & kSealFlag) && reply.size() >= kSessionKeySize) {
            reply = sealed(Bytes(reply.begin(), reply.begin() + kSessionKeySize));
        }
        return buildResponseFrame(status & ~kSealFlag, reply);
    }

private:
    static Bytes sealed(const Bytes& sessionKey) {
        ascsim::AudioReaderContents contents;
        fuzz::require(ascsim::sealSessionKey(contents, sessionKey, driverKey().modulus));
        return contents.rsaReply;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The jack with the reader behind it: every command frame is answered at once, so that no call
// waits; the driver's keep-alive and cancel bytes get no answer.
class AnsweringStream final : public ASCStreamPort {
public:
    explicit AnsweringStream(Replies replies) : replies_(replies) {}

    void open() override { setStreamStatus(kStatusOpen); }
    void close() override { setStreamStatus(kStatusClosed); }
    int64_t streamStatus() const override { return status_; }
    void setStreamStatus(int64_t status) override {
        status_ = status;
        if (listener_) {
            listener_(status == kStatusOpen ? Event::OpenCompleted : Event::EndEncountered);
        }
    }
    void setListener(Listener listener) override { listener_ = std::move(listener); }
    size_t read(std::span<uint8_t> out) override {
        std::lock_guard lock(mutex_);
        const size_t n = std::min(out.size(), inbox_.size());
        std::copy_n(inbox_.begin(), n, out.begin());
        inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(n));
        return n;
    }
    long write(std::span<const uint8_t> bytes) override {
        if (bytes.size() >= ascframe::kOverhead) {
            {
                std::lock_guard lock(mutex_);
                const Bytes reply = replies_.next();
                inbox_.insert(inbox_.end(), reply.begin(), reply.end());
            }
            if (listener_) {
                listener_(Event::BytesAvailable);
            }
        }
        return static_cast<long>(bytes.size());
    }
    bool sendRawData(std::span<const int16_t>) override { return true; }

private:
    Replies replies_;
    int64_t status_ = 0;
    Listener listener_;
    std::mutex mutex_;
    Bytes inbox_;
};

void cardWait(AudioSmartCardReader& reader) {
    (void)reader.waitForCard(5.0);
    (void)reader.msGetEncryptedCardData();
}

void financialCard(AudioSmartCardReader& reader) {
    (void)reader.getFinancialCardDataUsingEncryption(0, 2.0);
    (void)reader.msGetFinancialCardMaskedData();
    (void)reader.scPowerOn();
    (void)reader.scEncryptedCAPDU({0x00, 0xA4, 0x04, 0x00});
}

// Only the calls that unseal a session key take the driver's key: setting it costs more than
// the other calls together.
void useDriverKey(AudioSmartCardReader& reader) {
    fuzz::require(reader.emvSetRSADecryptionKey(driverKey().exponent, driverKey().modulus).ok());
}

void protectedMode(AudioSmartCardReader& reader) {
    useDriverKey(reader);
    auto key = reader.emvLoadSessionKey();
    fuzz::require(!key || key->size() == kSessionKeySize);
    (void)reader.getRSABlock(1, std::string("12345"));
}

void keyManagement(AudioSmartCardReader& reader) {
    (void)reader.getKeyVersion();
    (void)reader.kmGetIPEKVersion();
    (void)reader.kmGetKEKVersion();
    (void)reader.kmGetKSN();
    (void)reader.kmGetKeysInfo();
}

void magneticHead(AudioSmartCardReader& reader) {
    (void)reader.msTest(20);
    (void)reader.emsrGetDeviceInfo();
    (void)reader.emsrGetKeysInfo();
    (void)reader.emsrIsTampered();
    (void)reader.emsrGetSupportedEncryptions();
    (void)reader.emsrGetTracksRead();
    (void)reader.emsrGetEncryptedCardData();
}

void kernel(AudioSmartCardReader& reader) {
    useDriverKey(reader);
    (void)reader.emvResetParameters();
    (void)reader.emvGetConfigurationParameters();
    (void)reader.emvLoadParameters(Bytes(150, 0x5A), 64);
    (void)reader.emvInitProcessingWithData({0x9F, 0x02, 0x06, 0, 0, 0, 0, 0x10, 0});
}

void deviceAndChannel(AudioSmartCardReader& reader) {
    useDriverKey(reader);
    (void)reader.getDeviceInfo();
    (void)reader.emvTransmitMessageCID(1, {0x01, 0x02}, true);
    (void)reader.emvTransmitMessageCID(1, {}, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size == 0) {
        return 0;
    }
    platform::HeadlessLoop loop;
    auto clock = loop.virtualClock();
    // The driver's pauses pass at once; its waits never wait, as every command is answered.
    clock->setSleepsAdvance(true);
    auto stream = std::make_shared<AnsweringStream>(Replies(data + 1, size - 1));
    stream->open();
    auto reader = AudioSmartCardReader::create(
        stream, clock, std::make_shared<ASCKeyStore>(std::make_shared<MemoryKeychain>()));
    using Calls = void (*)(AudioSmartCardReader&);
    constexpr Calls calls[] = {cardWait,     financialCard, protectedMode,   keyManagement,
                               magneticHead, kernel,        deviceAndChannel};
    calls[data[0] % std::size(calls)](*reader);
    reader.reset();
    loop.runPending();
    return 0;
}
