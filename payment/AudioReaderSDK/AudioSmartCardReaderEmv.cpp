/*
 * Sends messages to the reader and hands the answers back through completions. The message calls
 * all end in transmitMessageRaw, which issues command 2 with a subcommand that tells encrypted
 * from plain. Plain calls mostly go on through exchangeMessage, which parses the reply into a
 * MessageResponse, and the card calls then read a typed record out of its data. completeRecord and
 * completeData run that work and turn its result into a status code beside a value. Entering
 * protected mode stands apart: it joins the serial number, the key version and an RSA block into
 * one record and asks keys_ to store it.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCReplyError.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace payment {

namespace {

constexpr int kEncryptedSubCommand = 0x20;
constexpr int kPlainSubCommand = 0x21;
constexpr double kMessageTimeout = 60.0;
constexpr double kMessageAckTimeout = 1.5;

// The top two bits of the first header byte are not part of the length. 0x80 marks an encrypted
// message and the 0x3F mask drops both bits, which leaves 14 bits, or at most 16383 payload bytes.
constexpr uint8_t kEncryptedFlag = 0x80;
constexpr uint8_t kLengthHighBits = 0x3F;
constexpr size_t kMessageHeaderSize = 2;

enum : int {
    CidConfiguration = 3,
    CidCardStatus = 5,
    CidCardEMVReset = 6,
    CidCardReset = 7,
    CidCardPowerOff = 8,
    CidWaitForCard = 9,
    CidChecksum = 10,
};

// Together these give the protected-mode record a fixed 24-byte field, however short the actual
// serial and version are.
constexpr size_t kSerialFieldSize = 16;
constexpr size_t kVersionFieldSize = 8;

// Accepts a message only if its header counts exactly the bytes behind it. The header 80 03 needs
// three payload bytes; a fourth byte or a missing one fails. The bare header 00 00 passes as an
// empty payload.
bool isWellFormed(const std::optional<platform::Bytes>& message) {
    if (!message || message->size() < kMessageHeaderSize) {
        return false;
    }
    const size_t length =
        static_cast<size_t>(((*message)[0] & kLengthHighBits) << 8 | (*message)[1]);
    // The size test above has to come first: it makes both header bytes readable and keeps this
    // unsigned subtraction from wrapping.
    return length == message->size() - kMessageHeaderSize;
}

// The reply in the framing of its request; a reply is far shorter than the 14 bits can count.
platform::Bytes framedReply(bool encrypted, const platform::Bytes& reply) {
    platform::Bytes message(kMessageHeaderSize + reply.size());
    // An encrypted reply of 300 bytes (0x012C) gets the header 81 2C; the same reply in plain
    // framing gets 01 2C.
    message[0] = static_cast<uint8_t>((encrypted ? kEncryptedFlag : 0) |
                                      (reply.size() >> 8 & kLengthHighBits));
    message[1] = static_cast<uint8_t>(reply.size() & 0xFF);
    std::copy(reply.begin(), reply.end(), message.begin() + kMessageHeaderSize);
    return message;
}

// A reply's data that the record cannot read (too short for its fields) is refused.
template <typename T>
platform::Result<T> recordFrom(const platform::Result<MessageResponse>& reply) {
    if (!reply) {
        return reply.error();
    }
    T record;
    // A reply without data is parsed as zero bytes, so the record type itself decides whether
    // empty data is acceptable.
    if (!record.parse(reply->data().value_or(platform::Bytes{}))) {
        return malformedReplyError();
    }
    return record;
}

// Seconds as whole milliseconds, most significant byte first; a value beyond 32 bits (or no
// number at all) is held at the nearest one that fits instead of overflowing the conversion.
platform::Bytes milliseconds(float seconds) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    int32_t whole = 0;
    // The range is tested on the double, because casting an out-of-range double to int32_t is
    // undefined. NaN fails both comparisons, reaches the last test and leaves whole at 0.
    if (ms >= static_cast<double>(INT32_MAX)) {
        whole = INT32_MAX;
    } else if (ms <= static_cast<double>(INT32_MIN)) {
        whole = INT32_MIN;
    } else if (!std::isnan(ms)) {
        whole = static_cast<int32_t>(ms);
    }
    // 1.5 seconds becomes 1500, sent as 00 00 05 DC. A negative value keeps its two's complement
    // bits: -1 second is -1000, sent as FF FF FC 18.
    const auto bits = static_cast<uint32_t>(whole);
    return {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16 & 0xFF),
            static_cast<uint8_t>(bits >> 8 & 0xFF), static_cast<uint8_t>(bits & 0xFF)};
}

// The serial number from byte 0 and the key-version reply from byte 16, zero-padded; a serial
// or a reply too long for its field is refused rather than cut.
platform::Result<platform::Bytes> serialAndVersion(const std::optional<std::string>& serial,
                                                   const platform::Bytes& version) {
    const std::string text = serial.value_or(std::string());
    if (text.size() > kSerialFieldSize || version.size() > kVersionFieldSize) {
        return malformedReplyError();
    }
    // The version keeps its place at byte 16 whatever the serial's length: a serial of 10
    // characters leaves bytes 10 to 15 zero, and a missing serial leaves the first 16 bytes zero.
    platform::Bytes field(kSerialFieldSize + kVersionFieldSize, 0x00);
    std::copy(text.begin(), text.end(), field.begin());
    std::copy(version.begin(), version.end(), field.begin() + kSerialFieldSize);
    return field;
}

} // namespace

// The work runs even when there is no completion, so the exchange with the reader still takes
// place. A failure reaches the completion as the error's code beside a default-constructed T, so a
// receiver has to look at the status before it uses the value.
template <typename T>
void AudioSmartCardReader::completeRecord(std::function<platform::Result<T>()> work,
                                          std::function<void(int64_t, T)> completion) {
    inBackground([work = std::move(work), completion]() -> std::function<void()> {
        auto result = work();
        if (!completion) {
            return {};
        }
        const int64_t status = result.ok() ? long{ASCStatus_STATUS_OK} : result.error().code;
        return [completion, status, value = result.ok() ? std::move(*result) : T{}] {
            completion(status, value);
        };
    });
}

// Takes a message that carries its own two-byte header, sends the payload without it, and frames
// the reply with the same encrypted flag. A malformed message never reaches the reader: its
// completion is called directly, before this method returns.
void AudioSmartCardReader::processMessage(const std::optional<platform::Bytes>& message,
                                          DataCompletion completion) {
    if (!isWellFormed(message)) {
        if (completion) {
            completion(ASCStatus_STATUS_INVALID_FORMAT, std::nullopt);
        }
        return;
    }
    const bool encrypted = ((*message)[0] & kEncryptedFlag) != 0;
    // The lambda gets its own copy of the payload, since the caller's message may be gone by the
    // time the work runs.
    platform::Bytes payload(message->begin() + kMessageHeaderSize, message->end());
    completeData(
        [this, encrypted, payload]() -> platform::Result<platform::Bytes> {
            auto reply = transmitMessageRaw(payload, encrypted);
            if (!reply) {
                return reply;
            }
            return framedReply(encrypted, *reply);
        },
        std::move(completion));
}

// Returns the reader's reply as it came, without a message header; processMessage adds the framing
// and exchangeMessage the parsing.
platform::Result<platform::Bytes>
AudioSmartCardReader::transmitMessageRaw(const platform::Bytes& payload, bool encrypted) {
    return command(2, encrypted ? kEncryptedSubCommand : kPlainSubCommand, payload, kMessageTimeout,
                   kMessageAckTimeout, false);
}

void AudioSmartCardReader::transmitEncryptedMessage(const platform::Bytes& payload,
                                                    DataCompletion completion) {
    completeData([this, payload] { return transmitMessageRaw(payload, true); },
                 std::move(completion));
}

// Keeps two failures apart: an error from the command is passed on unchanged, while a reply that
// arrived but cannot be parsed becomes the malformed-reply error.
platform::Result<MessageResponse>
AudioSmartCardReader::exchangeMessage(const platform::Bytes& payload) {
    auto reply = transmitMessageRaw(payload, false);
    if (!reply) {
        return reply.error();
    }
    auto record = MessageResponse::parse(*reply);
    if (!record) {
        return malformedReplyError();
    }
    return *record;
}

void AudioSmartCardReader::transmitMessage(const platform::Bytes& payload,
                                           MessageCompletion completion) {
    completeRecord<MessageResponse>([this, payload] { return exchangeMessage(payload); },
                                    std::move(completion));
}

// Absent data and empty data give the same message, because both reach cidMessage as zero bytes.
void AudioSmartCardReader::transmitMessageCID(int cid, const std::optional<platform::Bytes>& data,
                                              MessageCompletion completion) {
    completeRecord<MessageResponse>(
        [this, cid, data] {
            return exchangeMessage(cidMessage(cid, data.value_or(platform::Bytes{})));
        },
        std::move(completion));
}

void AudioSmartCardReader::transmitMessageCID(int cid, MessageCompletion completion) {
    transmitMessageCID(cid, std::nullopt, std::move(completion));
}

// Chains the three steps of a card call: cidMessage builds the payload, exchangeMessage sends it,
// and recordFrom reads T from the reply. An error from the exchange passes through recordFrom
// untouched, so the completion sees the original code.
template <typename T>
void AudioSmartCardReader::completeCid(int cid, const platform::Bytes& data,
                                       std::function<void(int64_t, T)> completion) {
    completeRecord<T>(
        [this, cid, data] { return recordFrom<T>(exchangeMessage(cidMessage(cid, data))); },
        std::move(completion));
}

void AudioSmartCardReader::getConfigurationParameters(DataCompletion completion) {
    completeRecord<std::optional<platform::Bytes>>(
        [this]() -> platform::Result<std::optional<platform::Bytes>> {
            auto reply = exchangeMessage(cidMessage(CidConfiguration, {}));
            if (!reply) {
                return reply.error();
            }
            // The optional is handed on as it is: a good reply without data completes with an OK
            // status and no bytes, so a missing value alone does not mean failure.
            return reply->data();
        },
        std::move(completion));
}

void AudioSmartCardReader::getCardStatus(CardStatusCompletion completion) {
    completeCid<CardStatusResponse>(CidCardStatus, {}, std::move(completion));
}

void AudioSmartCardReader::performCardEMVReset(CardResetCompletion completion) {
    completeCid<CardResetResponse>(CidCardEMVReset, {}, std::move(completion));
}

void AudioSmartCardReader::performCardReset(CardResetCompletion completion) {
    completeCid<CardResetResponse>(CidCardReset, {}, std::move(completion));
}

void AudioSmartCardReader::performCardPowerOff(CardStatusCompletion completion) {
    completeCid<CardStatusResponse>(CidCardPowerOff, {}, std::move(completion));
}

void AudioSmartCardReader::waitForCardAndEMVResetTimeout(float seconds,
                                                         CardResetCompletion completion) {
    // The seconds only shape the four data bytes; the exchange itself runs under the same
    // kMessageTimeout as other messages.
    completeCid<CardResetResponse>(CidWaitForCard, milliseconds(seconds), std::move(completion));
}

void AudioSmartCardReader::getEMVChecksum(const std::string& name, ChecksumCompletion completion) {
    // The extra byte stays zero and terminates the name, so a name of 3 characters is sent as 4
    // bytes.
    platform::Bytes data(name.size() + 1, 0x00);
    std::copy(name.begin(), name.end(), data.begin());
    completeCid<EMVChecksumResponse>(CidChecksum, data, std::move(completion));
}

// The answer starts out with the record keys_ holds already. When a later step fails, that earlier
// record is returned together with the error, so a caller must check the error before taking the
// record for a new one.
ASCProtectedModeResult AudioSmartCardReader::emvEnterProtectedMode() {
    ASCProtectedModeResult answer{keys_->protectedModeRecord(), std::nullopt};
    // The lock covers just this read. It must be free again before getDeviceInfo runs, because
    // that method takes stateMutex_ itself.
    auto knownSerial = [this] {
        std::lock_guard lock(stateMutex_);
        return deviceInfo_ ? deviceInfo_->serialNumber : std::nullopt;
    };
    if (!knownSerial()) {
        // Only refreshes the cached information; an unknown serial leaves its field zero.
        (void)getDeviceInfo();
    }
    auto version = getKeyVersion();
    if (!version) {
        answer.error = version.error();
        return answer;
    }
    // The serial is read again here, since the refresh above may have filled it in.
    auto field = serialAndVersion(knownSerial(), *version);
    if (!field) {
        answer.error = field.error();
        return answer;
    }
    auto block = getRSABlock(0, std::nullopt);
    if (!block) {
        answer.error = block.error();
        return answer;
    }
    // Two zero bytes, the serial and version field, the RSA block.
    platform::Bytes record(2 + field->size() + block->size(), 0x00);
    // The field is 24 bytes long, so the serial starts at byte 2, the version at byte 18 and the
    // RSA block at byte 26.
    std::copy(field->begin(), field->end(), record.begin() + 2);
    std::copy(block->begin(), block->end(), record.begin() + 2 + static_cast<long>(field->size()));
    // A record that cannot be stored is only logged; the caller still receives it as a success.
    if (auto kept = keys_->storeProtectedModeRecord(record); !kept) {
        platform::log("AudioSmartCardReader: the protected-mode record could not be kept: " +
                      kept.error().description);
    }
    return {record, std::nullopt};
}

// A failure here can still carry a record, the earlier one, and the completion gets it beside the
// error code. completeRecord would put an empty value in its place, which is why the result is
// unpacked by hand.
void AudioSmartCardReader::enterProtectedMode(DataCompletion completion) {
    inBackground([this, completion]() -> std::function<void()> {
        auto entered = emvEnterProtectedMode();
        if (!completion) {
            return {};
        }
        const int64_t status = entered.error ? entered.error->code : long{ASCStatus_STATUS_OK};
        return [completion, status, record = std::move(entered.record)] {
            completion(status, record);
        };
    });
}

} // namespace payment
