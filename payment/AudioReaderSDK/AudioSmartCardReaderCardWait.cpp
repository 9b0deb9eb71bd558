/*
 * Waits for a card of any supported kind and then hands out the encrypted data of a swiped one.
 * waitForCard sends the card read command in rounds until a usable card, an error or the end of
 * the time-out, and cardOfReply turns each reply into a card or a request for another round. A
 * reader that does not know the command is served by a financial read instead, whose data is
 * parked in ASCMagneticCardSettings. msGetEncryptedCardData is meant to follow the wait: it takes
 * the parked data if there is any, and otherwise asks the reader for its last card.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCFinancialCardReply.h"
#include "payment/AudioReaderSDK/ASCMagneticCardSettings.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "platform/foundation/SecureZero.h"

#include <array>
#include <cmath>

namespace payment {

namespace {

constexpr int kCardRead = 0x10;
constexpr int kModeLastCard = 0;
constexpr int kModeWait = 1;
constexpr double kCardReadAckTimeout = 1.5;
// A wait with no more time than this left is not worth a command.
constexpr double kShortestWait = 0.5;
// Bytes ahead of the payload in a card read reply; the first of them is the card type.
constexpr size_t kReplyPrefix = 4;
constexpr uint8_t kCancelWait = 0xC3;
constexpr uint8_t kTrackOneStart = 0x25;
constexpr uint8_t kTrackOneFormatCode = 0x42;
constexpr uint8_t kHiddenFormatCode = 0x2A;

platform::Error invalidArgument(std::string_view name) {
    return PREFIX_makeError(-9, "Invalid argument: %@", {name});
}

platform::Error timeoutReadingCard() {
    return PREFIX_makeError(-1, "Timeout reading card");
}

platform::Error tooShort() {
    return PREFIX_makeError(ASCStatus_STATUS_INVALID_LENGTH,
                            NSStringFromASCStatus(ASCStatus_STATUS_INVALID_LENGTH));
}

bool isByte(int value) {
    return value >= 0 && value <= 0xFF;
}

// The low 16 bits of the time-out in whole milliseconds, for any finite time-out.
uint16_t millisecondsField(double timeout) {
    // The remainder is taken before the cast because converting a double too large for uint16_t is
    // undefined. A time-out of 20.5 gives 20500, and 70.0 gives 70000, which wraps to 4464.
    return static_cast<uint16_t>(std::fmod(std::trunc(timeout * 1000.0), 65536.0));
}

bool missesRequiredTrack(const ASCMagneticCardSettings& settings, const ASCCardInfo& card) {
    const std::array<std::pair<int32_t, bool>, 3> tracks{
        {{settings.track1Mode, card.track1Read()},
         {settings.track2Mode, card.track2Read()},
         {settings.track3Mode, card.track3Read()}}};
    for (const auto& [mode, read] : tracks) {
        // A track in any other mode may be missing without the swipe being rejected.
        if (mode == ASCMagneticCardSettings::kTrackRequired && !read) {
            return true;
        }
    }
    return false;
}

// Track 1 keeps its sentinel but shows "*" for its format code.
void hideFormatCode(platform::Bytes& data) {
    // Offsets count from the end of the reply prefix, which the caller has already removed. The
    // size test comes first because index 7 is read and written.
    if (data.size() > 7 && data[3] != 0 && data[6] == kTrackOneStart &&
        data[7] == kTrackOneFormatCode) {
        data[7] = kHiddenFormatCode;
    }
}

} // namespace

platform::Result<platform::Bytes>
AudioSmartCardReader::readCardDataMode(int mode, int encryption, double timeout, int tracks) {
    // Arguments are checked before anything is sent, since the casts below would silently cut a
    // value such as 256 down to 0.
    if (mode != kModeLastCard && mode != kModeWait) {
        return invalidArgument("mode");
    }
    if (!isByte(encryption)) {
        return invalidArgument("encryption");
    }
    if (!std::isfinite(timeout) || timeout < 0) {
        return invalidArgument("timeout");
    }
    if (!isByte(tracks)) {
        return invalidArgument("tracks");
    }
    const uint16_t milliseconds = millisecondsField(timeout);
    // The time-out goes high byte first: 20.5 seconds is 20500, or 0x5014, sent as 0x50 then 0x14.
    const platform::Bytes data{0x00,
                               0x00,
                               static_cast<uint8_t>(milliseconds >> 8),
                               static_cast<uint8_t>(milliseconds & 0xFF),
                               static_cast<uint8_t>(encryption),
                               static_cast<uint8_t>(tracks),
                               static_cast<uint8_t>(mode)};
    // The command gets one second more than the requested wait, so that an answer given right at
    // its end can still arrive.
    return command(2, kCardRead, data, timeout + 1.0, kCardReadAckTimeout, false);
}

void AudioSmartCardReader::setMagneticCardModeEncryption(int encryption, int track1Mode,
                                                         int track2Mode, int track3Mode) {
    ASCMagneticCardSettings::setModes(encryption, track1Mode, track2Mode, track3Mode);
}

void AudioSmartCardReader::setMagneticCardMaskModeShowExpiration(bool showExpiration,
                                                                 int unmaskedDigitsAtStart,
                                                                 int unmaskedDigitsAtEnd) {
    ASCMagneticCardSettings::setMask(showExpiration, unmaskedDigitsAtStart, unmaskedDigitsAtEnd);
}

void AudioSmartCardReader::setRFSupportedCards(int cards) {
    ASCMagneticCardSettings::setRFSupportedCards(cards);
}

platform::Result<ASCCardInfo> AudioSmartCardReader::waitForCard(double timeout) {
    // One copy serves the whole wait, so settings changed meanwhile do not affect its later
    // rounds.
    const auto settings = ASCMagneticCardSettings::current();
    // The results of this command and of rfInit are dropped, so a failure in either does not stop
    // the wait.
    if (settings.masksOtherThanDefault()) {
        (void)emsrConfigMaskedDataShowExpiration(
            settings.showExpiration, settings.unmaskedDigitsAtStart, settings.unmaskedDigitsAtEnd);
    }
    (void)rfInit(settings.rfSupportedCards);
    double left = timeout;
    while (left > kShortestWait) {
        const auto started = now();
        resetLastCard();
        auto reply =
            readCardDataMode(kModeWait, settings.commandEncryption(), left, settings.tracksByte());
        if (!reply) {
            // Its own status, not the transport's last one, which another thread may have set.
            if (reply.error().code == ASCStatus_STATUS_INVALID_COMMAND_NUMBER) {
                // Only the time still left is passed on, not the full time-out.
                return waitByFinancialRead(left);
            }
            return reply.error();
        }
        // Rounds share one time-out: with 10 seconds asked for and a rejected swipe after 4, the
        // next round gets 6.
        left -= std::chrono::duration<double>(now() - started).count();
        auto card = cardOfReply(*reply, settings);
        platform::secureZero(*reply);
        // An error or a card ends the wait, while an empty optional means the reply held no usable
        // card and the loop goes round again. The reply is wiped before either way out.
        if (!card || card->has_value()) {
            return card ? std::move(**card) : platform::Result<ASCCardInfo>(card.error());
        }
    }
    return timeoutReadingCard();
}

platform::Result<std::optional<ASCCardInfo>>
AudioSmartCardReader::cardOfReply(const platform::Bytes& reply,
                                  const ASCMagneticCardSettings& settings) {
    // This check allows reply[0] to be read and keeps the size subtraction below from wrapping
    // around.
    if (reply.size() < kReplyPrefix) {
        return tooShort();
    }
    ASCCardInfo card;
    card.setCardType(reply[0]);
    switch (reply[0]) {
    case ASCCardInfo::MagneticStripe:
        if (reply.size() <= kReplyPrefix) {
            return tooShort();
        }
        // The low three bits flag the tracks that were read: 0x03 means tracks 1 and 2 but not 3.
        card.setTrack1Read((reply[4] & 0x01) != 0);
        card.setTrack2Read((reply[4] & 0x02) != 0);
        card.setTrack3Read((reply[4] & 0x04) != 0);
        if (missesRequiredTrack(settings, card)) {
            return std::optional<ASCCardInfo>();
        }
        return std::optional(std::move(card));
    case ASCCardInfo::SmartCard:
        card.setAtr(platform::Bytes(reply.begin() + kReplyPrefix, reply.end()));
        return std::optional(std::move(card));
    case ASCCardInfo::Contactless: {
        // The payload has to be fed in before getLastCardInfo is asked for the card; if that
        // yields none, the wait continues.
        rc663DataAvailable(reply.data() + kReplyPrefix,
                           static_cast<int>(reply.size() - kReplyPrefix));
        auto rfCard = getLastCardInfo();
        if (!rfCard) {
            return std::optional<ASCCardInfo>();
        }
        card.setRfCardInfo(*rfCard);
        return std::optional(std::move(card));
    }
    default:
        // An unlisted card type ends the whole wait as a time-out instead of starting another
        // round.
        return timeoutReadingCard();
    }
}

platform::Result<ASCCardInfo> AudioSmartCardReader::waitByFinancialRead(double timeout) {
    auto data = getFinancialCardDataUsingEncryption(
        ASCMagneticCardSettings::kEncryptionWithRSABlock, timeout);
    if (!data) {
        return data.error();
    }
    // Kept for msGetEncryptedCardData, which returns it without sending a command.
    ASCMagneticCardSettings::storeFinancialCardData(std::move(*data));
    ASCCardInfo card;
    card.setCardType(ASCCardInfo::MagneticStripe);
    // Tracks 1 and 2 are set as read here without looking into the financial data.
    card.setTrack1Read(true);
    card.setTrack2Read(true);
    return card;
}

// Has to be called from another thread, as waitForCard blocks its own. It does not wait for the
// effect: waitForCard returns once its pending command does.
void AudioSmartCardReader::waitForCardCancel() {
    // Straight to the stream: the wait holds the command lock until the reader answers.
    const std::array<uint8_t, 1> cancel{kCancelWait};
    (void)write(cancel);
}

platform::Result<platform::Bytes> AudioSmartCardReader::msGetEncryptedCardData() {
    // Taking the data is tried first, because after a financial read it is the result of that
    // wait.
    if (auto stored = ASCMagneticCardSettings::takeFinancialCardData()) {
        return std::move(*stored);
    }
    auto reply = readCardDataMode(kModeLastCard, 0, 1.0, 0);
    if (!reply) {
        return reply.error();
    }
    if (reply->size() < kReplyPrefix) {
        return tooShort();
    }
    // The payload is copied out before the reply that held it is wiped.
    platform::Bytes data(reply->begin() + kReplyPrefix, reply->end());
    platform::secureZero(*reply);
    // The encryption setting is read afresh here, so changing it after the wait changes the form
    // of the data returned.
    switch (ASCMagneticCardSettings::current().encryption) {
    case ASCMagneticCardSettings::kEncryptionWithRSABlock:
        return encryptedCardDataWithRSABlock(std::move(data));
    case ASCMagneticCardSettings::kEncryptionMaskedFormatCode:
        hideFormatCode(data);
        return data;
    default:
        return data;
    }
}

platform::Result<platform::Bytes>
AudioSmartCardReader::encryptedCardDataWithRSABlock(platform::Bytes data) {
    auto fields = ASCFinancialCardReply::parse(data);
    if (!fields) {
        return fields.error();
    }
    // The key version and serial number parsed from the card data select the RSA block, which is
    // then joined with that same data. A failure in either step returns its error and no card
    // data.
    auto rsaBlock = getRSABlock(fields->keyVersion, fields->serialNumber);
    if (!rsaBlock) {
        return rsaBlock.error();
    }
    return ASCFinancialCardReply::encryptedCardData(data, *rsaBlock);
}

} // namespace payment
