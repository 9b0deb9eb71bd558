/*
 * Runs a card read on the audio reader and turns its callbacks into reader states. A read needs a
 * started audio session and an audio reader; it can end in GotCard, in ReadFailed or back in
 * PluggedIn. The callbacks hold the manager weakly, and a result that arrives after the reader is
 * unplugged is dropped.
 */
#include "payment/checkout/AudioSmartCardReaderAdapter.h"
#include "payment/checkout/ZUDReaderManager.h"

namespace payment {

namespace {

constexpr int kStatusOK = 100;
// Encrypted card data with the masked card in the clear.
constexpr int kCardReadEncryption = 5;

} // namespace

void ZUDReaderManager::readCardFromDatecs() {
    if (!didStartAudioSession_ || !environment_.audioReader) {
        return;
    }
    const std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    AudioSmartCardReaderAdapter::readCardUsingEncryption(
        *environment_.audioReader, kCardReadEncryption,
        [weak](int status) {
            const auto manager = weak.lock();
            if (!manager) {
                return;
            }
            manager->setReaderState(ZUDReaderManagerReaderStateReading);
            if (status != kStatusOK && manager->anyDatecsReaderIsPluggedIn()) {
                manager->setReaderState(ZUDReaderManagerReaderStatePluggedIn);
            }
        },
        [weak](int status, int, std::optional<platform::Bytes> data,
               std::optional<ASCMaskedCardDictionary> information) {
            const auto manager = weak.lock();
            if (!manager || !manager->anyDatecsReaderIsPluggedIn()) {
                return;
            }
            if (status != kStatusOK) {
                manager->setReaderState(ZUDReaderManagerReaderStateReadFailed);
                return;
            }
            // The card is stored before the state changes, so code that reacts to GotCard finds it
            // in place.
            manager->clearCardDataDictionary();
            manager->cardDataDictionary_ =
                ZUDReaderManagerCardData{std::move(data), std::move(information)};
            manager->setReaderState(ZUDReaderManagerReaderStateGotCard);
        },
        [weak](int) {
            const auto manager = weak.lock();
            // Without this check a late callback would overwrite Unplugged with PluggedIn.
            if (manager && manager->anyDatecsReaderIsPluggedIn()) {
                manager->setReaderState(ZUDReaderManagerReaderStatePluggedIn);
            }
        });
}

void ZUDReaderManager::powerOffDatecs() {
    if (!isAnyDatecsReaderType(readerType_) || !environment_.audioReader) {
        return;
    }
    const std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    environment_.audioReader->powerOffWithCompletionBlock([weak](auto&&...) {
        if (const auto manager = weak.lock()) {
            manager->setReaderState(ZUDReaderManagerReaderStatePluggedIn);
        }
    });
}

bool ZUDReaderManager::anyDatecsReaderIsPluggedIn() const {
    // Every state other than Unplugged counts as plugged in, ReadFailed included.
    return readerState_ != ZUDReaderManagerReaderStateUnplugged &&
           isAnyDatecsReaderType(readerType_);
}

bool ZUDReaderManager::isAnyDatecsReaderType(unsigned long type) {
    // Clearing the lowest bit lets one comparison accept two neighbouring types, which relies on
    // the constant being even. If it were 4, types 4 and 5 would pass and 6 would not.
    return (type & ~1UL) == ZUDReaderManagerReaderTypeAudioSCR_A;
}

bool ZUDReaderManager::isPollingSupportedForReader(unsigned long type) {
    // Narrower than the check above: the neighbouring type is not accepted here.
    return type == ZUDReaderManagerReaderTypeAudioSCR_A;
}

} // namespace payment
