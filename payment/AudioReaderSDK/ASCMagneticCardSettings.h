#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <optional>

namespace payment {

// How the card wait reads cards: the magnetic head's encryption and track modes, the masking of
// the account number and the contactless card types looked for. Process-wide, outliving any one
// reader object, never stored. A track mode of 0 skips the track, 1 reads it when present, 2
// requires it.
struct ASCMagneticCardSettings {
    // Card data in the financial read's layout, with the reader's RSA block.
    static constexpr int32_t kEncryptionWithRSABlock = 5;
    // The track 1 format code is replaced before the data is handed out.
    static constexpr int32_t kEncryptionMaskedFormatCode = 3;
    static constexpr int32_t kTrackRequired = 2;
    static constexpr int32_t kDefaultUnmaskedDigits = 4;

    int32_t encryption = 2;
    int32_t track1Mode = 1;
    int32_t track2Mode = 1;
    int32_t track3Mode = 1;
    bool showExpiration = false;
    int32_t unmaskedDigitsAtStart = kDefaultUnmaskedDigits;
    int32_t unmaskedDigitsAtEnd = kDefaultUnmaskedDigits;
    int32_t rfSupportedCards = 0;

    // A copy of the current settings; the setters replace what they take.
    static ASCMagneticCardSettings current();
    static void setModes(int32_t encryption, int32_t track1Mode, int32_t track2Mode,
                         int32_t track3Mode);
    static void setMask(bool showExpiration, int32_t unmaskedDigitsAtStart,
                        int32_t unmaskedDigitsAtEnd);
    static void setRFSupportedCards(int32_t cards);

    // The encrypted card data of the last wait served by the financial card read, kept until the
    // next read of the encrypted card data takes it.
    static void storeFinancialCardData(platform::Bytes data);
    static std::optional<platform::Bytes> takeFinancialCardData();

    bool masksOtherThanDefault() const;
    // Bits 7 and 5 always, then one bit per track that is read.
    uint8_t tracksByte() const;
    // As the card-read command carries it.
    int32_t commandEncryption() const;
};

} // namespace payment
