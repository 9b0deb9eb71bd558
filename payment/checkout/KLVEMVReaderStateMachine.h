#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/checkout/KLVEMVReaderAbstractStateMachine.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/model/KLVJSCheckoutTXGWResponse.h"
#include "payment/model/KLVJSTransactionProgressScreen.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/foundation/NotificationCenter.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// One card payment's conversation between the transaction gateway, the card reader and the
// user: the gateway's reader commands go to the reader, the reader's answers and the user's
// decisions go back, until the gateway stops or the error budget is spent.
class KLVEMVReaderStateMachine final : public KLVEMVReaderAbstractStateMachine {
public:
    // What the machine talks to; the standard one holds the process's singletons.
    struct Environment {
        ZUDReaderManager* readerManager = nullptr;
        ZUDPaymentManager* paymentManager = nullptr;
        NRVCashierWebService* webService = nullptr;
        platform::NotificationCenter* notifications = nullptr;
    };
    static Environment standardEnvironment();

    static constexpr double kCardPollingTimeout = 10.0;
    static constexpr double kDefaultReaderCommandTimeout = 30.0;
    static constexpr double kDefaultCardDetectionTimeoutMs = 30000;
    static constexpr double kCommandAfterStopTimeout = 5.0;
    static constexpr double kRunningFlagDelayAfterStop = 2.0;
    static constexpr long kMaxReportedErrors = 3;

    // Made, then state 1 is entered on the caller's thread; the machine observes the reader
    // changes and marks the payment manager's state machine as running.
    static std::shared_ptr<KLVEMVReaderStateMachine>
    create(std::weak_ptr<KLVCheckoutStepController> stepController,
           std::weak_ptr<KLVEMVReaderStateDelegate> delegate, std::string checkoutApp,
           std::string checkoutId, Environment environment = standardEnvironment());
    ~KLVEMVReaderStateMachine() override;

    // Machinery: the error path, screens, unplug detection.
    void handleErrorWithLatestPayloadDictionary(std::optional<Json> dictionary,
                                                std::optional<platform::Error> error);
    void presentScreens(const Json& screens, const std::string& firstScreenKey);
    void presentTransactionProgressScreenIfNeeded(
        std::shared_ptr<KLVJSTransactionProgressScreen> screen);
    bool isReaderPinPlusPluggedIn() const;
    void cardReaderInsertDidChange(const platform::Notification& notification);

    // Relay: start payloads, gateway calls and answers, reader commands and answers, polling.
    void enteredPinPlusStart();
    void enteredProtectedMode(const std::optional<Json>& dictionary);
    void enterProtectedModeTransition(std::optional<Json>& dictionary);
    void enteredPrepareServerRequest(const std::optional<Json>& dictionary,
                                     KLVEMVReaderTransition transition);
    void sendRequestToServerTransition(std::optional<Json>& dictionary);
    void enteredPrepareReaderRequest(const std::optional<Json>& dictionary,
                                     KLVEMVReaderTransition transition);
    void sendRequestToReaderTransition(std::optional<Json>& dictionary);
    void startPollingCardTransition(std::optional<Json>& dictionary);

    bool shouldNotResetPaymentManagerRunningState() const {
        return shouldNotResetPaymentManagerRunningState_;
    }
    int32_t cardDetectionState() const { return cardDetectionState_; }
    const Json& unprotectedCommands() const { return unprotectedCommands_; }
    long errorCount() const { return errorCount_; }

protected:
    void handleTransition(KLVEMVReaderTransition transition, KLVEMVReaderState state,
                          std::optional<Json>& dictionary) override;
    void enteredState(KLVEMVReaderState state, KLVEMVReaderTransition transition,
                      const std::optional<Json>& dictionary) override;

private:
    KLVEMVReaderStateMachine(std::weak_ptr<KLVCheckoutStepController> stepController,
                             std::weak_ptr<KLVEMVReaderStateDelegate> delegate,
                             std::string checkoutApp, std::string checkoutId,
                             Environment environment);
    std::shared_ptr<KLVEMVReaderStateMachine> self();

    // State of the machinery.
    Environment environment_;
    bool shouldNotResetPaymentManagerRunningState_ = false;
    int32_t cardDetectionState_ = 0;
    Json unprotectedCommands_ = Json::object();
    std::map<int64_t, std::shared_ptr<KLVJSTransactionProgressScreen>> notificationScreens_;
    // The error path runs on the queue (a handler) and on the main queue (an answer).
    std::atomic<long> errorCount_ = 0;
    platform::NotificationCenter::ObserverId readerChangeObserver_ = 0;
    void observeReaderChanges();
    void enteredReaderPluggedIn();
    void enteredFinished();
    // The failed screen itself does not go back to the error path when it cannot be shown:
    // that would show it again, without end.
    void showScreens(const Json& screens, const std::string& firstScreenKey, bool failureIsAnError);
    void presentFailedScreen();

    // State of the relay.
    // The audio reader may never answer the request to enter protected mode; the queue waits
    // this long (main queue's clock) and then takes the error path.
    static constexpr double kProtectedModeTimeout = 60.0;
    Json checkoutDictionary() const;
    void installUnsolicitedMessageCallback();
    std::optional<Json> enterProtectedModeAndWait();
    void handleGatewayAnswer(const Json& request, std::optional<platform::Error> error,
                             const std::shared_ptr<KLVJSCheckoutTXGWResponse>& answer);
    void takeGatewayAnswerFields(const KLVJSCheckoutTXGWResponse& answer);
    void handleGatewayAction(const Json& request, const KLVJSCheckoutTXGWResponse& answer);
    void startUnprotectedCommands(const Json& request, const Json& commands);
    void sendCommandsAfterStop(const Json& requests);
    void handleReaderAnswer(const Json& sent, Json working, bool success, long code,
                            const std::optional<platform::Bytes>& reply,
                            const std::optional<platform::Bytes>& payload);
    void continueCardDetection(Json& working, long code,
                               const std::shared_ptr<KLVCommandPayload>& payload);
    void appendUnprotectedCommand(Json& working, const char* name) const;
};

} // namespace payment
