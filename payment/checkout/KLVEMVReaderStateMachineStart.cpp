/*
 * Starts a checkout along one of two paths. The first asks the reader for its device information
 * and listens for its unsolicited messages. The second puts the audio reader into protected mode,
 * blocks until it answers or time runs out, and then sends the reader's details to the gateway as
 * a start request. Reader manager work is posted to the main queue, so the blocking wait has to
 * happen on another thread. Both paths hand their result on through performTransition, with the
 * checkout dictionary included.
 */
#include "payment/checkout/KLVEMVReaderStateMachine.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"
#include "payment/model/JsonAccess.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"

#include <condition_variable>
#include <mutex>

namespace payment {
namespace {

constexpr const char* kKeyMethodName = "methodName";
constexpr const char* kKeyPayload = "payload";
constexpr const char* kKeyCheckout = "checkout";

// The outcome of the request to enter protected mode, as the machine's queue waits for it: the
// reader's answer or the time-out, whichever comes first.
class ProtectedModeWait {
public:
    // The first call wins and later ones are ignored, so the reader and the timer may both report.
    // Waking the waiter after the lock is released spares it from blocking on the mutex again.
    void finish(std::optional<Json> reader) {
        {
            std::lock_guard lock(mutex_);
            if (done_) {
                return;
            }
            done_ = true;
            reader_ = std::move(reader);
        }
        changed_.notify_all();
    }
    // The predicate covers an answer that came before the wait began, as well as spurious
    // wake-ups.
    std::optional<Json> wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        return reader_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Needed beside reader_, because an empty reader_ is also a valid outcome: a refusal or a
    // time-out.
    bool done_ = false;
    std::optional<Json> reader_;
};

// What the gateway learns of the audio reader once it is in protected mode.
Json protectedModeReader(const std::optional<platform::Bytes>& record,
                         const std::shared_ptr<ZUDCardReader>& reader) {
    // The reader may be null; the three keys are still sent, with empty strings for what is not
    // known.
    const auto serial = reader ? reader->serialNumber() : std::nullopt;
    const auto firmware = reader ? reader->formattedFirmwareVersion() : std::nullopt;
    return Json{{"enter_protected_mode", record ? platform::base64Encode(*record) : ""},
                {"serial_number", serial.value_or("")},
                {"firmware_vsn", firmware.value_or("")}};
}

} // namespace

Json KLVEMVReaderStateMachine::checkoutDictionary() const {
    return Json{{"app", checkoutAppString()}, {"id", checkoutIdString()}};
}

void KLVEMVReaderStateMachine::enteredPinPlusStart() {
    // Drops the card detection progress of an earlier run.
    cardDetectionState_ = 0;
    const auto command = KLVCommand::commandWithPayload(
        KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(KLVDeviceInfoTagsAll));
    if (!command) {
        handleErrorWithLatestPayloadDictionary(std::nullopt, std::nullopt);
        return;
    }
    // Posted before the transition below sets the first reader request going.
    installUnsolicitedMessageCallback();
    // The request bytes are base64 text so that they fit in JSON. The method name and payload ride
    // along under the keys enteredPrepareServerRequest reads when it builds a gateway request.
    performTransition(
        KLVEMVReaderTransitionReaderRequests, KLVEMVReaderStatePrepareReaderRequest,
        Json{{kKeyMethodName, "start"},
             {kKLVEMVReaderStateMachineAPIKeyRequests,
              Json::array({platform::base64Encode(command->dataWithGeneralHeader())})},
             {kKeyPayload, Json{{kKeyCheckout, checkoutDictionary()}}}});
}

void KLVEMVReaderStateMachine::installUnsolicitedMessageCallback() {
    ZUDReaderManager* const readers = environment_.readerManager;
    if (!readers) {
        return;
    }
    // The reader's messages and the screens they name both live on the main queue.
    std::weak_ptr<KLVEMVReaderStateMachine> weak = self();
    platform::mainQueue().async([readers, weak] {
        KLVPinPlusReader* const facade = readers->pinplusReader();
        if (!facade) {
            return;
        }
        // The callback holds the machine weakly, so the reader object does not keep a finished
        // checkout alive; a message that comes later is dropped.
        facade->setUnsolicitedMessageCallback([weak](uint8_t messageId) {
            auto machine = weak.lock();
            if (!machine) {
                return;
            }
            // Looked up when the message arrives, so screens replaced by a newer gateway answer
            // are the ones used. An id with no screen passes null on.
            const auto found = machine->notificationScreens_.find(messageId);
            machine->presentTransactionProgressScreenIfNeeded(
                found == machine->notificationScreens_.end() ? nullptr : found->second);
        });
    });
}

// Returns its result through the dictionary: the keys already there are kept and the reader's
// details are added. On failure the dictionary is left untouched and the error path is taken.
void KLVEMVReaderStateMachine::enterProtectedModeTransition(std::optional<Json>& dictionary) {
    std::weak_ptr<KLVEMVReaderStateMachine> weak = self();
    platform::mainQueue().async([weak] {
        auto machine = weak.lock();
        if (auto delegate = machine ? machine->delegate() : nullptr) {
            delegate->startActivityIndicator();
        }
    });
    Json entered = dictionary && dictionary->is_object() ? *dictionary : Json::object();
    auto reader = enterProtectedModeAndWait();
    if (!reader) {
        handleErrorWithLatestPayloadDictionary(std::nullopt, std::nullopt);
        return;
    }
    entered[kKLVEMVReaderStateMachineStateDictKeyReader] = std::move(*reader);
    dictionary = std::move(entered);
}

// Blocks the calling thread and must not run on the main queue: the request and its timer both run
// there, so neither could end the wait. An empty result means no reader manager, a refusal or a
// time-out.
std::optional<Json> KLVEMVReaderStateMachine::enterProtectedModeAndWait() {
    ZUDReaderManager* const readers = environment_.readerManager;
    if (!readers) {
        return std::nullopt;
    }
    // Shared because the timer or the reader may still report after the wait has returned.
    auto wait = std::make_shared<ProtectedModeWait>();
    // The reader manager is a main-queue object; the time-out runs on the main queue's clock.
    platform::mainQueue().async([readers, wait] {
        // The timer is set before the reader is asked, so its id is there for the completion block
        // to cancel and a reader that stays silent still ends the wait.
        const platform::TimerId timer =
            platform::mainQueue().after(platform::seconds(kProtectedModeTimeout), [wait] {
                platform::log("KLVEMVReaderStateMachine: the reader did not enter protected mode "
                              "in time");
                wait->finish(std::nullopt);
            });
        readers->enterProtectedModeWithCompletionBlock(
            [readers, wait, timer](bool success, std::optional<platform::Bytes> record,
                                   std::optional<std::string>) {
                // If the timer has already fired, cancelling comes too late and the finish below
                // is ignored.
                platform::mainQueue().cancel(timer);
                wait->finish(success ? std::optional<Json>(
                                           protectedModeReader(record, readers->currentReader()))
                                     : std::nullopt);
            });
    });
    return wait->wait();
}

// Sends the reader's details and the checkout on as a start. Without a reader entry an empty
// object goes in its place, so the key is present either way.
void KLVEMVReaderStateMachine::enteredProtectedMode(const std::optional<Json>& dictionary) {
    const Json* reader =
        dictionary ? dictionaryForKey(*dictionary, kKLVEMVReaderStateMachineStateDictKeyReader)
                   : nullptr;
    performTransition(
        KLVEMVReaderTransitionStart, KLVEMVReaderStatePrepareServerRequest,
        Json{{kKLVEMVReaderStateMachineStateDictKeyReader, reader ? *reader : Json::object()},
             {kKeyCheckout, checkoutDictionary()}});
}

} // namespace payment
