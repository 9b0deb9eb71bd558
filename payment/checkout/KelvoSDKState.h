#pragma once

#include "payment/checkout/KLVCheckoutResult.h"
#include "payment/checkout/KLVCheckoutScreens.h"
#include "payment/checkout/KLVMerchant.h"
#include "payment/model/Value.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "platform/audio/DuplexStream.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/ui/ViewController.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

class NRVCashierWebService;
class ZUDLocationManager;
class ZUDPaymentManager;
class ZUDReaderManager;

// The state behind the facade's class-level operations: set-up done, a checkout running, the
// preference screen shown, and the package's information file. The process has one (shared());
// a test makes its own on its own services.
//
// The flags change on the main queue only. An operation called on another thread hops to the
// main queue and runs there, so that a second checkout cannot pass the running check while the
// first sets the flag; set-up, whose answer is synchronous, is refused off the main queue.
class KelvoSDKState : public std::enable_shared_from_this<KelvoSDKState> {
public:
    using ErrorRef = const std::optional<platform::Error>&;
    using SuccessCompletion = std::function<void(bool success, ErrorRef error)>;
    using ResultCompletion =
        std::function<void(std::shared_ptr<KLVCheckoutResult> result, ErrorRef error)>;
    using ViewControllerPtr = platform::ui::ViewController::Ptr;

    // What the facade works with; the managers are made on first use.
    struct Environment {
        NRVCashierWebService* webService = nullptr;
        std::function<ZUDReaderManager&()> readerManager;
        std::function<ZUDPaymentManager&()> paymentManager;
        std::function<ZUDLocationManager&()> locationManager;
        std::function<std::shared_ptr<KLVCheckoutScreens>()> screens;
        // The host app's resources (its "Info.json" names it) and the package's own.
        std::shared_ptr<platform::Bundle> mainBundle;
        std::shared_ptr<platform::Bundle> packageBundle;
        // Where the audio-jack readers' streams come from; none: no sound device.
        std::function<std::shared_ptr<platform::audio::AudioBackend>()> audioBackend;
    };
    // The process's singletons, the installed screens, the main bundle and
    // "KLVSharedResources.bundle" in it.
    static Environment standardEnvironment();

    static KelvoSDKState& shared();
    static std::shared_ptr<KelvoSDKState> create(Environment environment);

    bool setupWithAPIKey(const std::optional<std::string>& apiKey);
    bool didSetup() const { return didSetup_; }
    void startManagers();
    bool isLoggedIn() const;
    void presentLoginFromViewController(ViewControllerPtr presenter, bool animated,
                                        SuccessCompletion completion);
    void loginWithToken(std::string token, SuccessCompletion completion);
    void logoutWithCompletionBlock(SuccessCompletion completion);
    std::shared_ptr<KLVMerchant> currentMerchant() const;
    void prepareForCheckout();
    void checkoutWithRequest(std::shared_ptr<KLVCheckoutRequest> request,
                             ViewControllerPtr presenter, ResultCompletion completion);
    bool checkoutInProgress() const { return checkoutInProgress_; }
    void presentCheckoutPreferencesFromViewController(ViewControllerPtr presenter, bool animated,
                                                      SuccessCompletion completion);
    bool isPresentingCheckoutPreferences() const { return presentingCheckoutPreferences_; }
    void setUINotificationsForReaderStatusEnabled(bool enabled);
    std::optional<platform::Error> sanityErrorNotLoggedInOrTaskInProgress() const;

    // A text of the package's information file "KelvoSDK-Info.json", read once; none for a
    // missing key or a value that is not text.
    std::optional<std::string> sdkInfoPlistStringForKey(const std::optional<std::string>& key);
    std::optional<std::string> bundleVersion();
    std::optional<std::string> bundleVersionShortString();
    bool testSDKIntegration();

    // Every line of the facade starts with its name.
    static void logLine(const std::string& text);

private:
    explicit KelvoSDKState(Environment environment);

    std::shared_ptr<KLVCheckoutScreens> screens() const;
    std::string packageString(const std::string& key) const;
    void startAudioSessionSoonIfTooltipsEnabled();
    void failCheckout(const std::string& why, long code, const ResultCompletion& completion);
    void checkoutFlowArrived(const std::shared_ptr<KLVCheckoutRequest>& request,
                             const std::shared_ptr<KLVJSCheckoutObject>& flow, ErrorRef error,
                             const ViewControllerPtr& presenter,
                             const ResultCompletion& completion);
    bool presentCheckoutFlow(const std::shared_ptr<KLVJSCheckoutObject>& flow,
                             const ViewControllerPtr& presenter,
                             const ResultCompletion& completion);
    void checkoutEnded(std::shared_ptr<KLVJSCheckoutTransaction> transaction, ErrorRef error,
                       const ResultCompletion& completion);
    std::shared_ptr<NRVJSAffiliate> affiliateFor(const KLVCheckoutRequest& request) const;
    // The host app's information file "Info.json" in the main bundle.
    Json hostAppInfo() const;
    // Logs the check with its outcome as 1 or 0 and passes the outcome on.
    static bool integrationCheck(const std::string& text, bool passed);
    bool platformChecks() const;
    bool locationServiceCheck() const;
    bool soundDeviceOpens() const;

    Environment environment_;
    // Written on the main queue only; read anywhere.
    std::atomic<bool> didSetup_{false};
    std::atomic<bool> checkoutInProgress_{false};
    std::atomic<bool> presentingCheckoutPreferences_{false};
    // Kept while shown: the screens hold their completions, not the facade.
    std::shared_ptr<KLVLoginScreen> loginScreen_;
    std::shared_ptr<KLVCheckoutContainer> checkoutContainer_;
    std::shared_ptr<KLVCheckoutPreferenceScreen> preferenceScreen_;
    std::once_flag infoOnce_;
    Json info_;
};

} // namespace payment
