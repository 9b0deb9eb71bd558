#pragma once

#include "payment/AudioReaderSDK/DTRFCardInfo.h"
#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <optional>

namespace payment {

// The card that the card wait found: its kind, the magnetic tracks read, the smart card's
// answer-to-reset and the contactless card.
class ASCCardInfo {
public:
    enum CardType : int32_t { MagneticStripe = 0, SmartCard = 1, Contactless = 2 };

    int32_t cardType() const { return cardType_; }
    void setCardType(int32_t cardType) { cardType_ = cardType; }
    // Smart cards only.
    const std::optional<platform::Bytes>& atr() const { return atr_; }
    void setAtr(std::optional<platform::Bytes> atr);
    // Meaningful for magnetic-stripe cards only.
    bool track1Read() const { return track1Read_; }
    void setTrack1Read(bool read) { track1Read_ = read; }
    bool track2Read() const { return track2Read_; }
    void setTrack2Read(bool read) { track2Read_ = read; }
    bool track3Read() const { return track3Read_; }
    void setTrack3Read(bool read) { track3Read_ = read; }
    // Contactless cards only. The record holds its own copy: the reader replaces its record of
    // the last card at the next detection, and this one must outlive that.
    const std::optional<DTRFCardInfo>& rfCardInfo() const { return rfCardInfo_; }
    void setRfCardInfo(std::optional<DTRFCardInfo> rfCardInfo);

private:
    int32_t cardType_ = 0;
    std::optional<platform::Bytes> atr_;
    bool track1Read_ = false;
    bool track2Read_ = false;
    bool track3Read_ = false;
    std::optional<DTRFCardInfo> rfCardInfo_;
};

} // namespace payment
