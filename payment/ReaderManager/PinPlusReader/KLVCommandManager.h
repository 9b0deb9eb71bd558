#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"
#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"
#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderQualityIndicatorManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportRegistry.h"
#include "payment/ReaderManager/PinPlusReader/KLVWakeRequestList.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

// The link to the DEZ+ reader: one command at a time, numbered, acknowledged by the reader,
// resent or negatively acknowledged on loss or corruption and given up after fixed limits.
// Callers may send from any thread; all link work runs on the reader queue, timers run on the
// main queue's clock, and every answer reaches its caller on the main queue.
class KLVCommandManager final : public KLVPhysicalLayerDelegate,
                                public std::enable_shared_from_this<KLVCommandManager> {
public:
    using Completion = std::function<void(const std::shared_ptr<KLVCommand>& response,
                                          const std::optional<platform::Error>& error)>;
    using WakeCallback = KLVWakeRequestList::Callback;
    using UnsolicitedMessageCallback = std::function<void(uint8_t messageId)>;

    enum State : int64_t { Idle = 0, WaitingForAck = 1, WaitingForResponse = 2 };

    static constexpr const char* kReaderQueueLabel = "com.kelvo.KLVReaderCommandManager";
    static constexpr const char* kWakeQueueLabel = "com.kelvo.KLVReaderWakeQueue";
    static constexpr uint64_t kMaxCommandResends = 2;
    static constexpr double kAckTimeoutBase = 1.5;

    static std::shared_ptr<KLVCommandManager> sharedManager();
    // A link of its own, on the given transports and statistics (tests, tools).
    static std::shared_ptr<KLVCommandManager>
    create(std::shared_ptr<KLVTransportRegistry> registry,
           std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics);
    // The same over objects that a shared pointer may own (then shared) or that outlive the link.
    static std::shared_ptr<KLVCommandManager>
    create(KLVTransportRegistry& registry, KLVPinPlusReaderQualityIndicatorManager& statistics);
    ~KLVCommandManager() override;

    void sendCommandWithPayload(std::shared_ptr<KLVCommandPayload> payload, double timeout,
                                Completion completion);
    // General-header bytes, as the transaction gateway prepares them.
    void sendCommandWithData(const platform::Bytes& data, double timeout, Completion completion);
    void sendCommand(std::shared_ptr<KLVCommand> command, double timeout, Completion completion);
    // Abandons the pending command (error 21) and starts the link afresh.
    void resetCommandManager();
    void wakeReader(const std::string& identifier, WakeCallback callback);

    // A change stops the old transport; values outside the known types select none.
    void setTransportType(int64_t transportType);
    // What a new reader configuration does to the link: the pending command fails with 21 on
    // the old transport, which is reset; then the new type is taken and, when its transport
    // takes a line speed, it gets the send divider.
    void switchTransport(int64_t transportType, unsigned long sendDivider);
    int64_t transportType() const;
    std::shared_ptr<KLVPhysicalLayerManager> managerForTransportType() const;

    void setIncreasesSeqCounter(bool increases);
    bool shouldOverwriteSeqCounter() const;
    void setStrictModeEnabled(bool enabled);
    bool strictModeEnabled() const;
    void setUnsolicitedMessageCallback(UnsolicitedMessageCallback callback);
    void setBundleContainingReaderResources(std::shared_ptr<platform::Bundle> bundle);

    int64_t state() const { return state_.load(); }
    uint8_t sequenceCounter() const { return sequenceCounter_.load(); }
    platform::Queue& readerQueue() { return readerQueue_; }
    platform::Queue& wakeQueue() { return wakeQueue_; }

    // KLVPhysicalLayerDelegate
    void didReceiveData(const platform::Bytes& data) override;
    void didReceiveError(const platform::Error& error) override;
    void didFinishSending() override {}
    void managerDidWakeReader(KLVPhysicalLayerManager& manager, bool successfully) override;
    std::shared_ptr<platform::Bundle>
    bundleContainingReaderResourcesForManager(KLVPhysicalLayerManager& manager) override;

private:
    KLVCommandManager(std::shared_ptr<KLVTransportRegistry> registry,
                      std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics);

    // Everything below runs on the reader queue.
    void startSending(std::shared_ptr<KLVCommand> command, double timeout, Completion completion);
    void startDispatch();
    void dispatchCommand(const std::shared_ptr<KLVCommand>& command);
    void dispatchNackOrResendCommand();
    void dispatchCurrentCommand();
    void dispatchNackCommand();
    void processReceivedData(const platform::Bytes& data);
    // True when the next buffered frame may be taken at once.
    bool processFrame(const KLVFramedCommand& frame);
    void processUnsolicitedMessage(const KLVCommandPayloadResponse& payload);
    bool processMatchingFrame(const std::shared_ptr<KLVCommand>& frame,
                              const KLVCommandPayloadResponse& payload, size_t bodyLength);
    void processInvalidData(const platform::Bytes& frame);
    void processReceivedError(const platform::Error& error);
    void runCompletionBlock(const std::shared_ptr<KLVCommand>& response,
                            const std::optional<platform::Error>& error);
    void completeOnMainQueue(Completion completion, std::shared_ptr<KLVCommand> response,
                             std::optional<platform::Error> error);
    void reset();
    void setState(int64_t state);
    void startTimeout(double interval);
    void invalidateTimer();
    void timerFired(uint64_t generation, bool isReceiveTimer);
    double acknowledgementTimeout() const;
    uint64_t maxCommandResends() const;
    void updateEvent(const std::function<void(KLVQualityIndicatorFigures&)>& change);
    void clearReceiveBuffer();

    std::shared_ptr<KLVTransportRegistry> registry_;
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics_;

    mutable std::mutex settingsMutex_;
    int64_t transportType_ = 0;
    bool strictModeEnabled_ = false;
    bool shouldOverwriteSeqCounter_ = false;
    UnsolicitedMessageCallback unsolicitedMessageCallback_;
    std::shared_ptr<platform::Bundle> bundle_;

    // Link state, owned by the reader queue; state and counter are read from anywhere.
    std::atomic<int64_t> state_{Idle};
    std::atomic<uint8_t> sequenceCounter_{0};
    std::shared_ptr<KLVCommand> currentExecutingCommand_;
    Completion completionBlock_;
    double timeoutInterval_ = 0;
    uint64_t retryCount_ = 0;
    uint64_t nackCount_ = 0;
    int64_t lastResendSequenceNumber_ = -1;
    bool rejectInvalidData_ = false;
    // Each send takes a new number, so that a late idle-setting of an earlier command's
    // completion leaves a later command alone.
    uint64_t commandGeneration_ = 0;
    std::optional<platform::TimerId> timer_;
    uint64_t timerGeneration_ = 0;

    std::mutex bufferMutex_;
    KLVFrameCutter frameCutter_{KLVDirectionResponse};

    KLVWakeRequestList wakeBlocks_;

    // Last, so that they are drained and joined before the fields their tasks use go away.
    platform::SerialQueue wakeQueue_{kWakeQueueLabel};
    platform::SerialQueue readerQueue_{kReaderQueueLabel};
};

} // namespace payment
