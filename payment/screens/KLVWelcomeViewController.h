#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/KLVLoadingStatusView.h"
#include "payment/screens/KLVLocationDeniedView.h"
#include "payment/screens/KLVViewController.h"
#include "payment/screens/ZUDTextFieldWithInsets.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ScrollArea.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment {

class NRVCashierWebService;
class ZUDLocationManager;

// The duration of the logging-in transition, in seconds.
inline constexpr double KLVWelcomeViewControllerDefaultFadeDuration = 0.5;

// The merchant login form: e-mail and password fields filled from the remembered login, the
// location gate, and the login call. A base: the package shows KLVSDKWelcomeViewController.
//
// Every login sends the password hashed (SHA-256, lower-case hex, marked as hashed), whatever
// the keychain holds, so the password itself never leaves the device.
class KLVWelcomeViewController : public KLVViewController {
public:
    KLVWelcomeViewController();
    ~KLVWelcomeViewController() override;

    // The back end and the location manager the screen uses; the process's own unless set.
    void setWebService(NRVCashierWebService* service) { webService_ = service; }
    void setLocationManager(ZUDLocationManager* manager) { locationManager_ = manager; }

    void loadView() override;
    void viewDidLoad() override;

    void applyCredentials();
    void applyLocalizations();
    void applyStyles();
    void applyFonts();
    void setupNavigationBar();
    void setupLocationDeniedViewIfNeeded();
    virtual void setupLoggingInView();
    void addObserverForLocationAuthorizationStatus();
    void receivedApplicationWillEnterForegroundNotification();
    void receivedLocationAuthorizationStatusChange();
    virtual void updateViewForCurrentLocationAuthorizationStatusAnimated(bool animated);
    using PermissionCompletion = std::function<void(bool granted)>;
    virtual void requestLocationPermissionWithCompletionBlock(PermissionCompletion completion);
    void tryLoginAnimated(bool animated);
    virtual bool performLoginAnimated(bool animated);
    virtual void loginDidCompleteWithSuccess(bool success,
                                             const std::optional<platform::Error>& error);
    bool loginFieldsAreValid() const;
    std::optional<std::string> username() const;
    std::optional<std::string> password() const;
    double deviceSpecificSpacingForOrientation(int orientation) const;
    double navigationBarTopInset() const;
    void updateNavigationBarHidden(bool hidden, bool animated);
    void buttonTappedOpenSettings();
    virtual void buttonTappedCancelLogin() {}
    virtual void buttonTappedLogin(bool fromSender) { (void)fromSender; }
    void buttonTappedForgotPassword();
    // The desktop's location settings, when a handler for them is installed.
    static std::optional<platform::URL> openSettingsURL();
    bool textFieldShouldReturn(platform::ui::TextField& field);
    bool textFieldShouldClear(platform::ui::TextField& field);
    void showInvalidCredentialsAlert();
    void showNoBrowserAlert(const std::string& address);

    ZUDTextFieldWithInsets& textFieldEmail() { return *email_; }
    ZUDTextFieldWithInsets& textFieldPassword() { return *password_; }
    platform::ui::Button& buttonForgotPassword() { return *forgot_; }
    KLVButton& buttonLogin() { return *login_; }
    KLVLoadingStatusView* loggingInView() const { return loggingIn_.get(); }
    KLVLocationDeniedView* locationDeniedView() const { return denied_.get(); }
    bool locationHasBeenDenied() const { return locationHasBeenDenied_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& cancelItem() const { return cancel_; }

protected:
    NRVCashierWebService& webService() const;
    ZUDLocationManager& locationManager() const;
    // Lays the form out from the top at `top` with `spacing` between its elements.
    void layoutForm(double top, double spacing);
    std::shared_ptr<KLVLoadingStatusView> loggingIn_;

private:
    class FieldsDelegate;

    NRVCashierWebService* webService_ = nullptr;
    ZUDLocationManager* locationManager_ = nullptr;
    std::shared_ptr<FieldsDelegate> fieldsDelegate_;
    // Holds the form, so that a window too low for it scrolls to the button.
    std::shared_ptr<platform::ui::ScrollArea> form_;
    std::shared_ptr<ZUDTextFieldWithInsets> email_;
    std::shared_ptr<ZUDTextFieldWithInsets> password_;
    std::shared_ptr<platform::ui::Button> forgot_;
    std::shared_ptr<KLVButton> login_;
    std::shared_ptr<KLVLocationDeniedView> denied_;
    std::shared_ptr<platform::ui::BarButtonItem> cancel_;
    std::vector<platform::NotificationCenter::ObserverId> observers_;
    bool locationHasBeenDenied_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    friend class KLVSDKWelcomeViewController;
};

} // namespace payment
