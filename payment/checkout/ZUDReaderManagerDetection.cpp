/*
 * Finds out which card reader is attached and records the answer through setReaderType.
 * determineReaderType picks one family from the mask: the audio reader is questioned
 * asynchronously, while the PinPlus type is set without asking the device. redetectPinPlus does
 * ask it: wake the reader, set communication parameters where the transport needs them, request
 * device information, and end in finishRedetection. A not-allowed answer to the first request
 * leads to leaving protected mode and asking once more. The steps are chained callbacks that hold
 * the manager weakly, so pending reader work does not keep it alive.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandCode.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestSetComParameters.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/AudioSmartCardReaderAdapter.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "platform/dispatch/MainQueue.h"

namespace payment {

namespace {

constexpr double kComParametersTimeout = 5.0;
// The two leave timeouts can add up: a stored command that uses its 2.0 and still needs the
// generic request with 3.0 makes 5.0 in all.
constexpr double kStoredLeaveCommandTimeout = 2.0;
constexpr double kLeaveRequestTimeout = 3.0;

using Continue = std::function<void(std::optional<platform::Error> error)>;

// Null stands both for a missing reply and for a payload of another class, so callers need a
// single check.
std::shared_ptr<KLVCommandPayloadResponse>
responsePayload(const std::shared_ptr<KLVCommand>& reply) {
    return reply ? std::dynamic_pointer_cast<KLVCommandPayloadResponse>(reply->payloadData())
                 : nullptr;
}

} // namespace

// Acts only while the type is still DeterminingReader, so callers set that type first. A delayed
// call that arrives after an unplug therefore does nothing.
void ZUDReaderManager::determineReaderType() {
    if (readerType_ != ZUDReaderManagerReaderTypeDeterminingReader) {
        return;
    }
    // The audio smart-card reader wins when both families are allowed.
    if ((supportedReadersMask_ & ZUDReaderMaskDatecs) != 0) {
        determineDatecs();
    } else if (isPinDeviceMaskSupported()) {
        determinePinPlus();
    } else {
        // Without a supported family the type must still leave DeterminingReader, or listeners
        // would wait for a result that never comes.
        setReaderType(ZUDReaderManagerReaderTypeUnknown);
    }
}

void ZUDReaderManager::determineDatecs() {
    if (!environment_.audioReader) {
        setReaderType(ZUDReaderManagerReaderTypeUnknown);
        return;
    }
    const std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    AudioSmartCardReaderAdapter::getDeviceInfoWithCompletionBlock(
        *environment_.audioReader,
        [weak](std::optional<ASCDeviceInfo> info, const std::optional<platform::Error>&) {
            const auto manager = weak.lock();
            if (!manager) {
                return;
            }
            if (!info) {
                // A reader pulled during detection stays unplugged.
                if (manager->readerState_ != ZUDReaderManagerReaderStateUnplugged) {
                    manager->setReaderType(ZUDReaderManagerReaderTypeUnknown);
                }
                return;
            }
            auto reader = ZUDCardReader::cardReaderWithDeviceInfo(*info);
            if (!reader) {
                manager->setReaderType(ZUDReaderManagerReaderTypeUnknown);
                return;
            }
            // The reader is stored before the type is set, because setReaderType informs the
            // listeners and they should already find it. The audio and PinPlus types keep the
            // stored reader; any other type drops it again.
            manager->currentReader_ = reader;
            manager->setReaderType(reader->type());
        });
}

// The type follows from the mask alone and no device information is requested here. An unplugged
// state ends the attempt, so a late call cannot announce a reader that has gone.
void ZUDReaderManager::determinePinPlus() {
    if (readerState_ == ZUDReaderManagerReaderStateUnplugged) {
        return;
    }
    setReaderConfiguration(readerConfiguration());
    setReaderType(ZUDReaderManagerReaderTypePinPlus);
}

void ZUDReaderManager::redetectPinPlus(RedetectCompletion completion) {
    const bool bluetooth = isConnectionTypeBluetooth();
    auto* const facade = environment_.pinPlusReader;
    // A failure found before any command is sent is reported through the main queue, so the
    // completion does not run inside redetectPinPlus itself. The lambda copies the completion and
    // not the manager, so it can report even when the manager is gone.
    const auto failEarly = [completion] {
        platform::mainQueue().async([completion] {
            if (completion) {
                completion(false, nullptr, readerError(KLVReaderErrorTransportFailure));
            }
        });
    };
    // The unplugged state rules out only a wired reader. For Bluetooth the connection is checked
    // after the wake-up instead.
    if (!facade || (!bluetooth && readerState_ == ZUDReaderManagerReaderStateUnplugged)) {
        failEarly();
        return;
    }
    const std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    // The wake-up's own result is ignored; the commands that follow show whether the reader
    // responds.
    wakeReaderWithBlock(
        [weak, bluetooth, completion, failEarly](bool, std::optional<platform::Error>) {
            const auto manager = weak.lock();
            if (!manager || (bluetooth && !manager->bluetoothReaderIsConnected())) {
                failEarly();
                return;
            }
            manager->sendComParametersIfNeeded([weak, bluetooth,
                                                completion](std::optional<platform::Error> error) {
                const auto manager = weak.lock();
                if (!manager) {
                    return;
                }
                // A failure at this step goes straight to the completion and leaves the reader
                // type as it was, unlike a wired failure in finishRedetection.
                if (error) {
                    if (completion) {
                        completion(false, nullptr, error);
                    }
                    return;
                }
                manager->askDeviceInfoForRedetection(
                    true, [weak, bluetooth, completion](auto information, auto error) {
                        if (const auto manager = weak.lock()) {
                            manager->finishRedetection(bluetooth, information, error, completion);
                        }
                    });
            });
        });
}

// Calls next directly when there is no configuration or the transport is not AudioPPCom, otherwise
// from the reply callback. The second path needs a non-null pinPlusReader, which redetectPinPlus
// has checked.
void ZUDReaderManager::sendComParametersIfNeeded(
    std::function<void(std::optional<platform::Error>)> next) {
    const auto& configuration = readerConfiguration();
    if (!configuration || configuration->transportType() != KLVTransportTypeAudioPPCom) {
        next(std::nullopt);
        return;
    }
    const auto payload =
        KLVCommandPayloadRequestSetComParameters::setComParametersPayloadWithFrequency(
            static_cast<double>(configuration->recvFrequency()), std::nullopt);
    environment_.pinPlusReader->sendCommandWithPayload(
        payload, kComParametersTimeout,
        [next](const std::shared_ptr<KLVCommand>&, const std::optional<platform::Error>& error) {
            next(error);
        });
}

// Asks at most twice. Only the first attempt may leave protected mode and call this method again;
// the second passes its outcome to done whatever it is, so a reader that keeps refusing cannot
// cause a loop.
void ZUDReaderManager::askDeviceInfoForRedetection(bool firstAttempt, DeviceInfoCompletion done) {
    const std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    getDeviceInfoWithPayload(KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(
                                 KLVDeviceInfoTagsOfReaderManager),
                             [weak, firstAttempt, done](auto information, auto error) {
                                 const auto manager = weak.lock();
                                 if (!manager || !firstAttempt) {
                                     done(information, error);
                                     return;
                                 }
                                 std::optional<platform::Bytes> stored;
                                 // The stored command is taken and cleared whenever the request
                                 // brought no error, even if the answer is good and the command is
                                 // not sent, so it serves at most once. After an error it is kept
                                 // for a later attempt.
                                 if (!error) {
                                     stored = manager->leaveProtectedModeCommandData();
                                     manager->setLeaveProtectedModeCommandData(std::nullopt);
                                 }
                                 if (!information || !information->isEnotallowedError()) {
                                     done(information, error);
                                     return;
                                 }
                                 manager->leaveProtectedMode(stored, [weak, done] {
                                     if (const auto manager = weak.lock()) {
                                         manager->askDeviceInfoForRedetection(false, done);
                                     }
                                 });
                             });
}

// Sends the stored command if there is one, otherwise the generic request. Whether leaving worked
// is not reported to then; the repeated device information request shows it.
void ZUDReaderManager::leaveProtectedMode(const std::optional<platform::Bytes>& stored,
                                          std::function<void()> then) {
    // The callbacks capture this raw pointer, so the reader object must outlive a command in
    // flight.
    auto* const facade = environment_.pinPlusReader;
    const auto sendGenericLeave = [facade, then] {
        facade->sendCommandWithPayload(
            // The generic request that ends the reader's protected session.
            KLVCommandPayloadRequest::payloadDataWithCommandID(KLVCommandSystem2.commandID,
                                                               KLVCommandSystem2.moduleID, {}),
            kLeaveRequestTimeout,
            [then](const std::shared_ptr<KLVCommand>&, const std::optional<platform::Error>&) {
                then();
            });
    };
    if (!stored) {
        sendGenericLeave();
        return;
    }
    facade->sendCommandWithData(
        *stored, kStoredLeaveCommandTimeout,
        [sendGenericLeave, then](const std::shared_ptr<KLVCommand>& reply,
                                 const std::optional<platform::Error>&) {
            const auto payload = responsePayload(reply);
            // Only these two answers lead on to the generic request. A missing reply, another
            // payload class or any other answer continues with then.
            if (payload && (payload->isLinkCompletion() || payload->isEnotallowedError())) {
                sendGenericLeave();
            } else {
                then();
            }
        });
}

// Turns missing information, or information without a TLV dictionary, into an error first, so the
// later branches need to test only the error. In that case the completion gets false and
// ResponseCorrupt, together with whatever information there was.
void ZUDReaderManager::finishRedetection(
    bool bluetooth, std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> information,
    std::optional<platform::Error> error, const RedetectCompletion& completion) {
    // A reader that gave no device information has not been identified.
    if (!error && !(information && information->tlvDict())) {
        error = readerError(KLVReaderErrorResponseCorrupt);
    }
    if (!error) {
        // If the type already is PinPlus, setReaderType returns without telling anyone, and the
        // separate notification below is what announces the renewed detection.
        currentReader_ = ZUDCardReader::cardReaderPinPlusWithDeviceInfo(information, std::nullopt);
        setReaderConfiguration(readerConfiguration());
        setReaderType(ZUDReaderManagerReaderTypePinPlus);
        if (environment_.notifications) {
            environment_.notifications->post(kZUDReaderManagerNotificationNamePinDeviceDetected);
        }
    } else if (!bluetooth) {
        // A failed redetection over Bluetooth leaves type and reader untouched. For a wired reader
        // a change to Unknown also drops currentReader_.
        setReaderType(ZUDReaderManagerReaderTypeUnknown);
    }
    if (completion) {
        completion(information && !error, information, error);
    }
}

} // namespace payment
