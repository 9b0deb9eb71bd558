/*
 * Runs a card read as a chain of callbacks: power on, read the card, power off, each stage started
 * from the answer of the one before. Device information takes another path, where the driver calls
 * run one after another on the global queue and the result is posted to the main queue. Closures
 * on both paths share ownership of the reader, so it outlives the caller's reference until they
 * are done. The read time-out is shared by the whole process.
 */
#include "payment/checkout/AudioSmartCardReaderAdapter.h"

#include "payment/AudioReaderSDK/ASCStatus.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"

#include <atomic>

namespace payment {

namespace {

// The audio reader's answer when no reader is plugged in.
constexpr int kStatusNoDevice = -2;

// Atomic, so that one thread may set it while another starts a read. Its value is taken when the
// card request is made, so a change does not touch a read already waiting.
std::atomic<unsigned> readCardTimeOutSeconds{10};

// Expects a reader that is already powered on. The caller hears the read's result first, and the
// reader is powered off whatever the status was.
void readPoweredCard(const std::shared_ptr<AudioSmartCardReader>& reader, int encryption,
                     AudioSmartCardReaderAdapter::ReadCardBlock readCardBlock,
                     AudioSmartCardReaderAdapter::StatusBlock powerOffBlock) {
    reader->getFinancialCardDataUsingEncryption(
        encryption, AudioSmartCardReaderAdapter::readCardTimeOut(),
        [reader, readCardBlock, powerOffBlock](int64_t status, int mode,
                                               std::optional<platform::Bytes> data,
                                               const std::optional<ASCMaskedCardDictionary>& card) {
            if (readCardBlock) {
                readCardBlock(static_cast<int>(status), mode, std::move(data), card);
            }
            // With no reader left there is no power-off answer worth waiting for.
            if (status == kStatusNoDevice) {
                reader->powerOffWithCompletionBlock(nullptr);
                if (powerOffBlock) {
                    powerOffBlock(kStatusNoDevice);
                }
                // Going on would send a second power-off and could run powerOffBlock twice.
                return;
            }
            reader->powerOffWithCompletionBlock([powerOffBlock](int64_t offStatus) {
                if (powerOffBlock) {
                    powerOffBlock(static_cast<int>(offStatus));
                }
            });
        });
}

} // namespace

void AudioSmartCardReaderAdapter::readCardUsingEncryption(AudioSmartCardReader& reader,
                                                          int encryption, StatusBlock powerOnBlock,
                                                          ReadCardBlock readCardBlock,
                                                          StatusBlock powerOffBlock) {
    // The reader must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr.
    auto driver = reader.shared_from_this();
    driver->powerOnWithCompletionBlock(
        [driver, encryption, powerOnBlock, readCardBlock, powerOffBlock](int64_t status) {
            if (powerOnBlock) {
                powerOnBlock(static_cast<int>(status));
            }
            // After a failed power-on the chain ends here: only powerOnBlock has been called, and
            // neither of the other two blocks will be.
            if (status == ASCStatus_STATUS_OK) {
                readPoweredCard(driver, encryption, readCardBlock, powerOffBlock);
            }
        });
}

void AudioSmartCardReaderAdapter::getDeviceInfoWithCompletionBlock(AudioSmartCardReader& reader,
                                                                   DeviceInfoBlock block) {
    if (!block) {
        return;
    }
    // These driver calls return their results directly, so they are kept off the caller's thread.
    platform::globalQueue().async([driver = reader.shared_from_this(), block] {
        std::optional<ASCDeviceInfo> information;
        std::optional<platform::Error> error;
        // Information and error are never both set; a failed power-on also skips the power-off.
        if (auto powered = driver->powerOn(); !powered) {
            error = powered.error();
        } else {
            if (auto read = driver->getDeviceInfo(); read) {
                information = std::move(*read);
            } else {
                error = read.error();
            }
            // Runs after a failed read too, so that the reader does not stay powered.
            driver->powerOff();
        }
        platform::mainQueue().async([block, information = std::move(information),
                                     error = std::move(error)] { block(information, error); });
    });
}

unsigned AudioSmartCardReaderAdapter::readCardTimeOut() {
    return readCardTimeOutSeconds.load();
}

void AudioSmartCardReaderAdapter::setReadCardTimeOut(unsigned seconds) {
    readCardTimeOutSeconds = seconds;
}

} // namespace payment
