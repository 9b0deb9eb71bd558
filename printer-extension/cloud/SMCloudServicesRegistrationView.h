/*
 * Declares a form that talks to the cloud service in exchanges, each named by a number that says
 * which request to build and how to read its reply. The register button or the opening of the form
 * starts a login; the login's outcome then leads to creating a device or to connecting the stored
 * one. Results gather in one set of values, which the form shows in its labels and stores. Touch
 * handlers, the alert delegate and the reply handler are the entry points that move this sequence
 * on.
 */
#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "printer-extension/cloud/RegistrationReply.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The full-screen form that registers this device at the cloud receipt service: the retailer
// logs in with the service's dashboard account, then a device is created for the retailer. On
// a registered device it shows the stored values and logs in and reconnects by itself.
class SMCloudServicesRegistrationView : public platform::ui::View,
                                        public platform::ui::AlertViewDelegate {
public:
    // The numbers are taken from the constants in RegistrationReply.h, so the same value names an
    // exchange both here and in a call of readRegistrationReply. The int64_t base matches the
    // parameter of communicationWithType.
    enum CommunicationType : int64_t {
        login = RegistrationLogin,
        loginOnOpen = RegistrationLoginOnOpen,
        createDevice = RegistrationCreateDevice,
        connectDevice = RegistrationConnectDevice
    };
    using Params = std::vector<std::pair<std::string, std::string>>;

    // Builds the form over the key window; the completion runs when the close button is pressed.
    static std::shared_ptr<SMCloudServicesRegistrationView> show(std::function<void()> completion);
    static std::string bundleVersion();
    // The address, "?", and the members as percent-encoded name=value pairs joined by "&".
    static std::string appendParamDictionary(const std::string& address, const Params& params);

    SMCloudServicesRegistrationView();
    void awakeFromNib();

    void touchUpInsideRegisterButton();
    void touchUpInsideCloseButton();
    void touchUpInsideCloudServicesLogoImageView();
    void touchUpInsideDashboardLogoImageView();
    void touchUpInsideBackgroundView();
    void communicationWithType(int64_t type);
    // The answer to the alert after a login decides what follows: OK sends the request to
    // /devices, while Cancel ends the sequence with only the retailer's values stored.
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, long index) override;
    void setBlind(bool on);
    void disableRegistrationInterface();
    void layoutSubviews() override;

    // These accessors lend plain pointers to views that the form owns through its shared_ptr
    // members, so a caller must neither delete them nor use them once the form is gone.
    platform::ui::TextField* usernameTextField() const { return username_.get(); }
    platform::ui::TextField* passwordTextField() const { return password_.get(); }
    platform::ui::Button* registerButton() const { return register_.get(); }
    platform::ui::Button* closeButton() const { return close_.get(); }
    platform::ui::Button* cloudServicesLogoButton() const { return cloudLogo_.get(); }
    platform::ui::Button* dashboardLogoButton() const { return dashboardLogo_.get(); }
    platform::ui::ImageView* cloudServicesLogoImageView() const { return cloudLogoImage_.get(); }
    platform::ui::ImageView* dashboardLogoImageView() const { return dashboardLogoImage_.get(); }
    platform::ui::Label* retailerNameLabel() const { return retailerName_.get(); }
    platform::ui::Label* deviceNameLabel() const { return deviceName_.get(); }
    platform::ui::Label* deviceIdLabel() const { return deviceId_.get(); }
    platform::ui::View* blindView() const { return blind_.get(); }
    platform::ui::ActivityIndicator* activityIndicatorView() const { return indicator_.get(); }
    const std::function<void()>& completion() const { return completion_; }
    void setCompletion(std::function<void()> completion) { completion_ = std::move(completion); }

private:
    using Values = RegistrationValues;

    void buildViews();
    std::string text(const std::string& key) const;
    // Being const, it only reads the form's state. A login carries user_name and password,
    // creating a device carries key and session, and connecting one adds device_id to those two.
    platform::HttpRequest requestFor(int64_t type) const;
    // The result holds either a response or a transport error, and type tells which members a
    // response must have. A reply that comes in after the form was closed must neither store
    // values nor raise an alert.
    void finishExchange(int64_t type, const platform::Result<platform::HttpResponse>& reply);
    void showValues();
    void storeValues();
    void alert(const std::string& title, const std::string& message, long tag = -1,
               std::optional<std::string> cancel = std::nullopt);

    Values values_;
    std::unique_ptr<platform::Bundle> languageBundle_;
    std::function<void()> completion_;
    std::shared_ptr<platform::ui::View> toolbar_;
    std::shared_ptr<platform::ui::Label> toolbarTitle_;
    std::shared_ptr<platform::ui::Button> close_;
    std::shared_ptr<platform::ui::Control> background_;
    std::shared_ptr<platform::ui::Label> usernameTitle_, passwordTitle_, retailerNameTitle_,
        deviceNameTitle_, deviceIdTitle_, learnTitle_;
    std::shared_ptr<platform::ui::TextField> username_, password_;
    std::shared_ptr<platform::ui::Button> register_, cloudLogo_, dashboardLogo_;
    std::shared_ptr<platform::ui::ImageView> cloudLogoImage_, dashboardLogoImage_;
    std::shared_ptr<platform::ui::Label> retailerName_, deviceName_, deviceId_;
    std::shared_ptr<platform::ui::View> blind_;
    std::shared_ptr<platform::ui::ActivityIndicator> indicator_;
};
