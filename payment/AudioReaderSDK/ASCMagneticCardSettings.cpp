/*
 * Keeps one process-wide set of card-reading settings, and beside it the card data of a finished
 * wait, behind a single lock. Setters replace only the fields they take, while code that reads the
 * settings gets a copy from current(), so a later change does not reach a copy already handed out.
 * Card data leaves through a take that empties its slot.
 */
#include "payment/AudioReaderSDK/ASCMagneticCardSettings.h"

#include "platform/foundation/SecureZero.h"

#include <mutex>

namespace payment {

namespace {

// Set from the caller's thread, read by a wait on another: kept under a lock.
struct Shared {
    std::mutex mutex;
    ASCMagneticCardSettings settings;
    std::optional<platform::Bytes> financialCardData;
};

Shared& shared() {
    static Shared values;
    return values;
}

// Runs `apply` with the lock held, so a group of fields changes as one. `apply` must not call
// current() or a setter: the mutex is not recursive.
template <typename Change> void change(Change&& apply) {
    auto& values = shared();
    std::lock_guard lock(values.mutex);
    apply(values.settings);
}

} // namespace

ASCMagneticCardSettings ASCMagneticCardSettings::current() {
    auto& values = shared();
    std::lock_guard lock(values.mutex);
    return values.settings;
}

void ASCMagneticCardSettings::setModes(int32_t encryption, int32_t track1Mode, int32_t track2Mode,
                                       int32_t track3Mode) {
    change([&](ASCMagneticCardSettings& s) {
        s.encryption = encryption;
        s.track1Mode = track1Mode;
        s.track2Mode = track2Mode;
        s.track3Mode = track3Mode;
    });
}

void ASCMagneticCardSettings::setMask(bool showExpiration, int32_t unmaskedDigitsAtStart,
                                      int32_t unmaskedDigitsAtEnd) {
    change([&](ASCMagneticCardSettings& s) {
        s.showExpiration = showExpiration;
        s.unmaskedDigitsAtStart = unmaskedDigitsAtStart;
        s.unmaskedDigitsAtEnd = unmaskedDigitsAtEnd;
    });
}

void ASCMagneticCardSettings::setRFSupportedCards(int32_t cards) {
    change([&](ASCMagneticCardSettings& s) { s.rfSupportedCards = cards; });
}

void ASCMagneticCardSettings::storeFinancialCardData(platform::Bytes data) {
    auto& values = shared();
    std::lock_guard lock(values.mutex);
    if (values.financialCardData) {
        // Assignment alone would let go of the old buffer with the card data still in it.
        platform::secureZero(*values.financialCardData);
    }
    values.financialCardData = std::move(data);
}

std::optional<platform::Bytes> ASCMagneticCardSettings::takeFinancialCardData() {
    auto& values = shared();
    std::lock_guard lock(values.mutex);
    auto data = std::move(values.financialCardData);
    // A moved-from optional still counts as holding a value; without the reset the next take would
    // return a leftover instead of none.
    values.financialCardData.reset();
    return data;
}

bool ASCMagneticCardSettings::masksOtherThanDefault() const {
    return showExpiration || unmaskedDigitsAtStart != kDefaultUnmaskedDigits ||
           unmaskedDigitsAtEnd != kDefaultUnmaskedDigits;
}

// Modes 1 and 2 set the same bit, so the byte does not show that a track is required: modes 1, 2,
// 0 give 0xA0 | 0x01 | 0x02 = 0xA3.
uint8_t ASCMagneticCardSettings::tracksByte() const {
    uint8_t tracks = 0xA0;
    tracks |= track1Mode != 0 ? 0x01 : 0;
    tracks |= track2Mode != 0 ? 0x02 : 0;
    tracks |= track3Mode != 0 ? 0x04 : 0;
    return tracks;
}

// Mode 5 goes out as 0x85, the same number with bit 7 set; other modes go out unchanged.
int32_t ASCMagneticCardSettings::commandEncryption() const {
    return encryption == kEncryptionWithRSABlock ? 0x85 : encryption;
}

} // namespace payment
