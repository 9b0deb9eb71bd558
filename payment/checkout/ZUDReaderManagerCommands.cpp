/*
 * Sends commands to the card reader and reshapes the replies for the manager's callers. Where both
 * kinds of reader can serve a request, the facade from pinplusReader() is tried first and the
 * audio reader is used when that is null; other requests belong to one kind alone. Most replies
 * arrive through callbacks that capture the caller's completion and not the manager. The audio
 * reader's firmware update differs: it makes blocking calls on a global queue and posts its
 * outcome to the main queue.
 */
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestDisplayText.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/ZUDFirmwareIdleTimer.h"
#include "payment/checkout/ZUDFirmwareTimeLeft.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"

#include <chrono>

namespace payment {

namespace {

// The gateway's own code for a request that carried no command.
constexpr long kMissingCommandCode = 1001;
constexpr double kDisplayTextTimeout = 2.0;
constexpr double kDeviceInfoTimeout = 5.0;
constexpr double kShutdownTimeout = 1.0;
constexpr uint8_t kShutdownModule = 1;
constexpr uint8_t kShutdownCommand = 14;

bool succeeded(int64_t status) {
    return status == ASCStatus_STATUS_OK;
}

} // namespace

void ZUDReaderManager::sendRequestToReader(const std::optional<platform::Bytes>& command,
                                           double timeout, RequestCompletion completion) {
    // An absent command is reported through the main queue, so the completion is not run inside
    // this call. An empty but present byte string passes this check and is sent.
    if (!command) {
        if (completion) {
            platform::mainQueue().async([completion] {
                completion(false, kMissingCommandCode, std::nullopt, std::nullopt);
            });
        }
        return;
    }
    if (auto* facade = pinplusReader()) {
        facade->sendCommandWithData(*command, timeout,
                                    [completion](const std::shared_ptr<KLVCommand>& reply,
                                                 const std::optional<platform::Error>& error) {
                                        if (!completion) {
                                            return;
                                        }
                                        std::optional<platform::Bytes> message;
                                        std::optional<platform::Bytes> payload;
                                        // The message is the whole reply with its general header,
                                        // while the payload is just the inner data. Either may be
                                        // absent: no reply leaves both empty, and a reply without
                                        // payload data leaves the second empty.
                                        if (reply) {
                                            message = reply->dataWithGeneralHeader();
                                            if (reply->payloadData()) {
                                                payload = reply->payloadData()->payloadData();
                                            }
                                        }
                                        // Success needs a reply and no error, so a false result
                                        // can still carry bytes. A reply with error code 7 gives
                                        // false, 7 and the reply's data; no reply and no error
                                        // gives false and code 0.
                                        completion(reply && !error, error ? error->code : 0,
                                                   std::move(message), std::move(payload));
                                    });
        return;
    }
    if (!environment_.audioReader) {
        return;
    }
    environment_.audioReader->processMessage(
        command, [completion](int64_t status, std::optional<platform::Bytes> reply) {
            if (!completion) {
                return;
            }
            const bool ok = succeeded(status);
            // Here the code is the raw reader status, on success as well. Reply bytes are passed
            // on only when the status is good, and the separate payload is not filled on this
            // path.
            completion(ok, static_cast<long>(status), ok ? std::move(reply) : std::nullopt,
                       std::nullopt);
        });
}

void ZUDReaderManager::enterProtectedModeWithCompletionBlock(ProtectedModeCompletion completion) {
    auto reader = environment_.audioReader;
    if (!reader) {
        return;
    }
    auto fail = [completion] {
        if (completion) {
            completion(false, std::nullopt, std::nullopt);
        }
    };
    // The three steps are nested because each one may start only after the one before has
    // succeeded: power on, read the serial number, enter protected mode. The callbacks carry their
    // own copy of the reader handle, so they do not reach back into the manager. A failure in
    // either of the first two steps ends the chain without a serial number.
    reader->powerOnWithCompletionBlock([reader, completion, fail](int64_t status) {
        if (!succeeded(status)) {
            fail();
            return;
        }
        reader->getSerialNumberWithCompletionBlock(
            [reader, completion, fail](int64_t status, std::optional<std::string> serial) {
                if (!succeeded(status)) {
                    fail();
                    return;
                }
                reader->enterProtectedMode(
                    [completion, serial](int64_t status, std::optional<platform::Bytes> record) {
                        if (completion) {
                            const bool ok = succeeded(status);
                            // The serial number is already known by now, so it is passed on even
                            // if this last step fails. The record is passed only on success.
                            completion(ok, ok ? std::move(record) : std::nullopt, serial);
                        }
                    });
            });
    });
}

void ZUDReaderManager::waitForCardWithTimeout(
    float seconds, std::function<void(bool success, int result)> completion) {
    if (!environment_.audioReader) {
        return;
    }
    environment_.audioReader->waitForCardAndEMVResetTimeout(
        seconds, [completion](int64_t status, CardResetResponse response) {
            if (completion) {
                const bool ok = succeeded(status);
                // A failed wait gives result 0, so callers must look at the success flag before
                // using the number.
                completion(ok, ok ? static_cast<int>(response.result()) : 0);
            }
        });
}

void ZUDReaderManager::sendDisplayText(const std::string& text, double displayTimeout,
                                       std::function<void(bool success)> completion) {
    auto* facade = pinplusReader();
    if (!facade) {
        return;
    }
    // Two separate times are in play: displayTimeout goes into the display command itself, while
    // kDisplayTextTimeout is the limit passed along for the exchange. The reply's content is
    // ignored, and the absence of an error is success.
    facade->sendCommandWithPayload(
        KLVCommandPayloadRequestDisplayText::displayTextCommandWithString(text, displayTimeout),
        kDisplayTextTimeout,
        [completion](const std::shared_ptr<KLVCommand>&,
                     const std::optional<platform::Error>& error) {
            if (completion) {
                completion(!error);
            }
        });
}

// The DEZ+ facade is asked whatever the mask says: only DEZ+ readers answer this request.
void ZUDReaderManager::getDeviceInfoWithPayload(std::shared_ptr<KLVCommandPayload> payload,
                                                DeviceInfoCompletion completion) {
    if (!completion || !environment_.pinPlusReader) {
        return;
    }
    environment_.pinPlusReader->sendCommandWithPayload(
        std::move(payload), kDeviceInfoTimeout,
        [completion](const std::shared_ptr<KLVCommand>& reply,
                     const std::optional<platform::Error>& error) {
            std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> information;
            if (reply) {
                // The cast gives null when the reply has no payload or one of another kind. The
                // completion can therefore get null information together with no error, and must
                // test both.
                information = std::dynamic_pointer_cast<KLVCommandPayloadResponseGetDeviceInfo>(
                    reply->payloadData());
            }
            completion(std::move(information), error);
        });
}

void ZUDReaderManager::shutdownReader() {
    if (auto* facade = pinplusReader()) {
        // The command comes before the module in this call, and both are small integers, so
        // swapping them would still compile. No callback is given, so the outcome is not reported.
        facade->sendCommandWithPayload(KLVCommandPayloadRequest::payloadDataWithCommandID(
                                           kShutdownCommand, kShutdownModule, {}),
                                       kShutdownTimeout, nullptr);
        return;
    }
    if (environment_.audioReader) {
        environment_.audioReader->powerOffWithCompletionBlock(nullptr);
    }
}

void ZUDReaderManager::resetReaderIfNecessary() {
    if (auto* facade = pinplusReader()) {
        facade->resetReader();
    }
}

std::string ZUDReaderManager::wakeIdentifier() {
    // Fetched first because this call fills the configuration cache when it is empty. The current
    // reader's configuration takes precedence over it below.
    const auto& own = readerConfiguration();
    const auto reader = currentReader_;
    const auto& effective =
        reader && reader->readerConfiguration() ? reader->readerConfiguration() : own;
    if (!effective) {
        return {};
    }
    switch (effective->transportType()) {
    case KLVTransportTypeBluetoothClassic: {
        // The current reader's serial number is preferred, then the one in the manager's
        // configuration. If neither has one the identifier is an empty string.
        if (reader && reader->readerConfiguration() &&
            reader->readerConfiguration()->bluetoothClassicSerialNumber()) {
            return *reader->readerConfiguration()->bluetoothClassicSerialNumber();
        }
        return own ? own->bluetoothClassicSerialNumber().value_or("") : "";
    }
    case KLVTransportTypeBluetooth: {
        // The live peripheral is preferred over the stored one, which serves when no reader is
        // connected through the facade at the moment.
        if (const auto current = currentBluetoothReader()) {
            return current->peripheralIdentifier();
        }
        const auto& saved = effective->bluetoothReader();
        return saved ? saved->peripheralIdentifier() : "";
    }
    default:
        return {};
    }
}

void ZUDReaderManager::wakeReaderWithBlock(WakeCompletion block) {
    auto* facade = pinplusReader();
    // With no facade the block hears false and no error, so a missing error does not mean that the
    // wake succeeded.
    if (!facade) {
        if (block) {
            platform::mainQueue().async([block] { block(false, std::nullopt); });
        }
        return;
    }
    // The bundle is set before the wake starts, so the reader's resources can be found from the
    // beginning.
    facade->setBundleContainingReaderResources(bundleContainingReaderResources_);
    facade->wakeReader(wakeIdentifier(),
                       [block](bool success, const std::optional<platform::Error>& error) {
                           if (block) {
                               block(success, error);
                           }
                       });
}

void ZUDReaderManager::updateFirmwareWithSignature(platform::Bytes signature,
                                                   platform::Bytes firmware,
                                                   KLVFirmwareUpdate::UpdateBlock updateBlock,
                                                   KLVFirmwareUpdate::Completion completion) {
    if (auto* facade = pinplusReader()) {
        // The switch is handed over before the update begins, so it is in place for the whole
        // transfer.
        facade->setIdleTimerSwitch(firmwareUpdateIdleTimerSwitch());
        facade->updateFirmwareWithSignature(std::move(signature), std::move(firmware),
                                            std::move(updateBlock), std::move(completion));
    }
}

void ZUDReaderManager::updateDatecsReaderWithFirmware(std::optional<platform::Bytes> firmware,
                                                      DatecsUpdateBlock updateBlock,
                                                      DatecsUpdateCompletion completion) {
    // Without a completion the update is not started at all, since its outcome could not be
    // delivered.
    if (!completion) {
        return;
    }
    // The three preconditions share one answer: false with no error. Past this point the firmware
    // holds a value, which the move further down depends on.
    if (!firmware || !anyDatecsReaderIsPluggedIn() || !environment_.audioReader) {
        platform::mainQueue().async([completion] { completion(false, std::nullopt); });
        return;
    }
    // Both ends of the elapsed time come from the same clock. The start is taken before the work
    // is queued, so time spent waiting in the queue and powering on counts towards the estimate.
    const auto started = platform::mainQueue().clock().now();
    // The caller's stop is read back at the next progress report; one flag for the whole run.
    auto stop = std::make_shared<bool>(false);
    // The flag is shared by pointer, so it stays valid for as long as a copy of this callback
    // exists. It is copied to cancel after updateBlock returns, so a stop set inside updateBlock
    // takes effect in the same report.
    auto progress = [updateBlock, started, stop](int, float fraction, bool* cancel) {
        if (updateBlock) {
            const std::chrono::duration<double> elapsed =
                platform::mainQueue().clock().now() - started;
            updateBlock(stop.get(), fraction, firmwareSecondsLeft(elapsed.count(), fraction));
        }
        *cancel = *stop;
    };
    environment_.audioReader->setIdleTimerSwitch(firmwareUpdateIdleTimerSwitch());
    // Power-on and update return their results directly, so they are run away from the main queue.
    // The lambda owns the firmware bytes and a copy of the reader handle, and needs nothing from
    // the manager.
    platform::globalQueue().async([reader = environment_.audioReader, file = std::move(*firmware),
                                   progress, completion] {
        std::optional<platform::Error> error;
        bool success = false;
        // If power-on fails, its error is reported and neither the update nor the power-off is
        // tried.
        if (auto powered = reader->powerOn(); !powered) {
            error = powered.error();
        } else {
            auto updated = reader->updateFirmware(file, progress);
            success = updated.ok();
            if (!updated) {
                error = updated.error();
            }
            // Runs after a failed update as well as a good one, and before the completion is
            // posted, so the caller hears the outcome once power-off has been called.
            reader->powerOff();
        }
        platform::mainQueue().async([completion, success, error] { completion(success, error); });
    });
}

} // namespace payment
