/*
 * Connects the process-wide contactless library to one reader. useForContactless() installs hooks,
 * and from then on a packet the library writes goes through rfWrite() and rfTransmit() to
 * command(), and the reply is fed back with rc663DataAvailable(). The hooks must lead to this
 * reader before the library is asked to talk to a card. getLastCardInfo() describes the card in
 * the slot held in lastCard_, while contactlessMutex_ guards the delegate and the stored card
 * record.
 */
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/ASCTrace.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/AudioReaderSDK/ContactlessResults.h"
#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "payment/AudioReaderSDK/contactless/RFHooks.h"

#include <algorithm>
#include <chrono>

namespace payment {

namespace {

constexpr int kRFTransmitType = 4;
constexpr int kRFTransmitSubCommand = 1;
constexpr int kDetectionPeriod = 300;

// The reader the library's hooks lead to; the library is process-wide, so is this.
std::mutex hookedMutex;
// Read and replaced under hookedMutex. Being weak, it does not keep a reader alive that its owner
// has dropped.
std::weak_ptr<AudioSmartCardReader> hookedReader;

} // namespace

// Valid slots run from 0 to kRFSlotCount - 1. Card methods call this first, so a bad index never
// reaches the library.
std::optional<platform::Error> contactlessSlotError(int card) {
    if (card < 0 || card >= kRFSlotCount) {
        return contactlessInvalidArgument("card");
    }
    return std::nullopt;
}

void AudioSmartCardReader::useForContactless() {
    std::lock_guard lock(hookedMutex);
    // Makes repeated calls cheap. An expired pointer locks to null, so a new reader that happens
    // to sit at a destroyed one's address is not mistaken for it. The mutex stays held until
    // rfSetHooks, which keeps hookedReader and the installed hooks in step across threads.
    if (hookedReader.lock().get() == this) {
        return;
    }
    // The hooks hold the reader weakly: the library outlives any one driver.
    std::weak_ptr<AudioSmartCardReader> weak = weak_from_this();
    hookedReader = weak;
    RFHooks hooks;
    // Returns 0 on success and the error's code otherwise. A negative length is raised to 0, since
    // it would put the end of the range before its start.
    hooks.rc663Write = [weak](const uint8_t* packet, int length) -> int {
        auto self = weak.lock();
        if (!self) {
            return ASCStatus_NO_DEVICE_PLUGGED_IN;
        }
        auto written = self->rfWrite(platform::Bytes(packet, packet + std::max(length, 0)));
        return written.ok() ? 0 : static_cast<int>(written.error().code);
    };
    // If the reader is gone, this returns at once without sleeping.
    hooks.rfSleep = [weak](unsigned ms) {
        if (auto self = weak.lock()) {
            self->sleepFor(std::chrono::milliseconds(ms));
        }
    };
    // Labels only: the library's data are card identifiers, blocks and keys.
    hooks.rfDbgData = [](const char* label, const uint8_t*, int) {
        PREFIX_LOGDATA(label, nullptr, 0, false);
    };
    // Milliseconds from the reader's own clock, the same now() that times rfInit; 0 once the
    // reader is gone.
    hooks.rfGetTickCount = [weak]() -> uint64_t {
        auto self = weak.lock();
        if (!self) {
            return 0;
        }
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(self->now().time_since_epoch())
                .count());
    };
    hooks.rfCardDetected = [weak](int slot) {
        if (auto self = weak.lock()) {
            self->rememberDetectedCard(slot);
        }
    };
    rfSetHooks(std::move(hooks));
}

platform::Result<platform::Bytes> AudioSmartCardReader::rfTransmit(const platform::Bytes& data) {
    return command(kRFTransmitType, kRFTransmitSubCommand, data, 3.0, 1.5, false);
}

platform::Result<void> AudioSmartCardReader::rfWrite(const platform::Bytes& data) {
    auto reply = rfTransmit(data);
    if (!reply.ok()) {
        return reply.error();
    }
    // The controller's packets carry card identifiers and data: only their size is traced.
    PREFIX_LOG("RF data received: %@", reply->size());
    // The reply goes back into the library before the write hook returns, so a library write and
    // the delivery of its answer happen in one call on one thread.
    rc663DataAvailable(reply->data(), static_cast<int>(reply->size()));
    return {};
}

platform::Result<void> AudioSmartCardReader::rfInit(int technologies) {
    // Comes before rc663Init because the packets sent during initialisation already travel through
    // the hooks.
    useForContactless();
    (void)rfClose();
    const auto started = now();
    const int result = rc663Init(technologies, kDetectionPeriod);
    PREFIX_LOG("RF Time taken: %f", std::chrono::duration<double>(now() - started).count());
    if (result != 0) {
        (void)rfClose();
    }
    return contactlessDone(result);
}

platform::Result<void> AudioSmartCardReader::rfClose() {
    return {};
}

platform::Result<void> AudioSmartCardReader::rfResumeCardDetection(int card) {
    // Checked before the hooks are touched, so a bad slot does not take the library over from
    // another reader.
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    return contactlessDone(rc663ResumeLoop(card));
}

void AudioSmartCardReader::resetLastCard() {
    // Any negative value means no card, and getLastCardInfo() then returns nothing.
    lastCard_ = -1;
}

std::optional<DTRFCardInfo> AudioSmartCardReader::getLastCardInfo() {
    // Loaded once, so the card data and the type name come from the same slot number even if
    // lastCard_ changes meanwhile.
    const int slot = lastCard_.load();
    const auto card = slot < 0 ? std::nullopt : rfGetCardSlot(slot);
    if (!card) {
        return std::nullopt;
    }
    DTRFCardInfo info;
    info.setType(card->type);
    info.setTypeStr(rfGetCardTypeName(slot));
    // The stated length is held within the identifier's storage: a negative one gives an empty
    // UID, and one that is too large stops at the last stored byte.
    const auto length = static_cast<size_t>(
        std::clamp(card->identifierLength, 0, static_cast<int>(card->identifier.size())));
    info.setUID(platform::Bytes(card->identifier.begin(),
                                card->identifier.begin() + static_cast<ptrdiff_t>(length)));
    info.setAFI(card->AFI);
    info.setDSFID(card->DSFID);
    info.setBlockSize(card->blockSize);
    info.setNBlocks(card->nBlocks);
    info.setATQA(card->ATQA);
    info.setSAK(card->SAK);
    // The record is built without the lock, which is taken just to store the copy. When there is
    // no card, the earlier record stays as it was.
    std::lock_guard lock(contactlessMutex_);
    lastCardRecord_ = info;
    return info;
}

void AudioSmartCardReader::setRfDelegate(std::shared_ptr<void> delegate) {
    std::lock_guard lock(contactlessMutex_);
    rfDelegate_ = std::move(delegate);
}

std::shared_ptr<void> AudioSmartCardReader::rfDelegate() const {
    // Returns a shared owner, so the caller's delegate stays alive even if setRfDelegate()
    // replaces it right afterwards.
    std::lock_guard lock(contactlessMutex_);
    return rfDelegate_;
}

} // namespace payment
