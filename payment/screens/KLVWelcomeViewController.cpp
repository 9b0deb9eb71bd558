/*
 * Runs a login form whose remembered credentials and submission both depend on location
 * authorization. Loading builds the controls, subscribes to authorization and foreground
 * notifications, then applies texts, styles and stored credentials to views that must exist by
 * then. An attempt goes from field validation through the permission request to the web service,
 * and the reply updates the keychain before it reaches the completion hook. The permission
 * request, the completion hook and the login and cancel taps are empty virtual methods here, left
 * to derived classes. The permission, login and fade-out callbacks check alive_, because they can
 * arrive after the screen is gone.
 */
#include "payment/screens/KLVWelcomeViewController.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/checkout/ZUDLocationManager.h"
#include "payment/screens/ZUDKeychainManager.h"
#include "payment/webservice/NRVCashierWebService.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/URLOpener.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"

namespace payment {

using platform::ui::Color;
using platform::ui::TextField;

namespace {

constexpr double fieldHeight = 44;
constexpr double formMargin = 20;
// Where the desktop's location settings open, when some program handles the address.
constexpr const char* locationSettingsAddress = "settings:privacy/location";

std::string localized(const char* key) {
    return KLVSharedLocalizedString(std::string(key));
}

// A style without a colour gives the clear colour, so the result can go straight to a view.
Color style(KLVColorStyle s) {
    return colorForStyle(s).value_or(Color::clear());
}

// Cuts white space from both ends only: " ab " has its first character at 1 and its last at 2, so
// two characters are kept. Blank text has to return early, since substr from npos would throw.
std::string trimmed(const std::string& text) {
    const char* space = " \t\n\r\v\f";
    auto first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace

// Forwards the fields' return and clear events to the screen. It holds a plain reference, so it
// must not be called once the screen has been destroyed.
class KLVWelcomeViewController::FieldsDelegate final : public platform::ui::TextFieldDelegate {
public:
    explicit FieldsDelegate(KLVWelcomeViewController& screen) : screen_(screen) {}
    bool textFieldShouldReturn(TextField& field) override {
        return screen_.textFieldShouldReturn(field);
    }
    bool textFieldShouldClear(TextField& field) override {
        return screen_.textFieldShouldClear(field);
    }

private:
    KLVWelcomeViewController& screen_;
};

KLVWelcomeViewController::KLVWelcomeViewController()
    : fieldsDelegate_(std::make_shared<FieldsDelegate>(*this)) {}

KLVWelcomeViewController::~KLVWelcomeViewController() {
    // The notification callbacks capture the bare screen pointer without an alive_ check, so they
    // have to be unregistered before the object goes.
    for (auto id : observers_) {
        platform::NotificationCenter::defaultCenter().removeObserver(id);
    }
}

// The default is looked up at each call, so a service set later is used from the next request on.
// A service that was set is not owned here and must outlive its use.
NRVCashierWebService& KLVWelcomeViewController::webService() const {
    return webService_ ? *webService_ : NRVCashierWebService::defaultService();
}

ZUDLocationManager& KLVWelcomeViewController::locationManager() const {
    return locationManager_ ? *locationManager_ : ZUDLocationManager::sharedManager();
}

// Creates the form's controls without frames; layoutForm places them. The location-denied view,
// the loading view and the cancel item come later, in viewDidLoad.
void KLVWelcomeViewController::loadView() {
    KLVViewController::loadView();
    email_ = std::make_shared<ZUDTextFieldWithInsets>();
    password_ = std::make_shared<ZUDTextFieldWithInsets>();
    password_->setSecureTextEntry(true);
    forgot_ = std::make_shared<platform::ui::Button>();
    login_ = KLVButton::buttonWithStyle(1);
    form_ = platform::ui::make<platform::ui::ScrollArea>();
    view().addSubview(form_);
    for (auto* field : {email_.get(), password_.get()}) {
        field->setDelegate(fieldsDelegate_);
        // This button does more than empty a field: textFieldShouldClear also drops the matching
        // remembered values.
        field->setClearButtonMode(platform::ui::ClearButtonMode::Always);
        form_->addSubview(field->shared_from_this());
    }
    form_->addSubview(login_);
    form_->addSubview(forgot_);
    login_->addAction(platform::ui::ControlEvent::TouchUpInside,
                      [this](auto&) { buttonTappedLogin(true); });
    forgot_->addAction(platform::ui::ControlEvent::TouchUpInside,
                       [this](auto&) { buttonTappedForgotPassword(); });
}

// The denied view must be set up before the localizations and styles, which dereference it. It is
// only prepared here; updateViewForCurrentLocationAuthorizationStatusAnimated puts it on screen.
void KLVWelcomeViewController::viewDidLoad() {
    addObserverForLocationAuthorizationStatus();
    view().setBackgroundColor(style(2));
    setupNavigationBar();
    setupLocationDeniedViewIfNeeded();
    setupLoggingInView();
    applyLocalizations();
    applyStyles();
    applyCredentials();
}

// Stacks the four controls in one column at equal height. With top 20 and spacing 10 they start at
// 20, 74, 128 and 182.
void KLVWelcomeViewController::layoutForm(double top, double spacing) {
    form_->setFrame(view().bounds());
    double width = view().bounds().size.width - 2 * formMargin;
    double y = top;
    for (auto* element : std::initializer_list<platform::ui::View*>{email_.get(), password_.get(),
                                                                    login_.get(), forgot_.get()}) {
        element->setFrame({{formMargin, y}, {width, fieldHeight}});
        y += fieldHeight + spacing;
    }
    // The loop ends one spacing past the last control, so that is taken off before the bottom
    // margin is added: in the example above, 236 - 10 + 20 = 246.
    form_->setContentHeight(y - spacing + formMargin);
}

// Replaces whatever the fields hold, typed text included. Without sufficient authorization both
// become empty, even if a login is remembered.
void KLVWelcomeViewController::applyCredentials() {
    if (ZUDLocationManager::hasSufficientAuthorizationStatus()) {
        email_->setText(ZUDKeychainManager().rememberedUsername().value_or(""));
        password_->setText(ZUDKeychainManager().rememberedPassword().value_or(""));
    } else {
        email_->setText("");
        password_->setText("");
    }
}

void KLVWelcomeViewController::applyLocalizations() {
    login_->setTitle(localized("kelvo_login_btn_title"));
    email_->setPlaceholder(localized("ZUDLoginVCUsernamePlaceholder"));
    password_->setPlaceholder(localized("ZUDLoginVCPasswordPlaceholder"));
    forgot_->setTitle(localized("ZUDSignupLoginForgotPasswordButtonTitle"));
    denied_->titleLabel().setText(localized("LocationRequiredTitle"));
    denied_->openSettingsButton().setTitle(localized("UIKitSettingsApp"));
    // Only a starting text: it is set again each time the view is shown, with an added hint when
    // location is restricted.
    denied_->textLabel().setText(localized("LocationRequiredText"));
}

void KLVWelcomeViewController::applyStyles() {
    view().setBackgroundColor(style(2));
    login_->titleLabel().setAdjustsFontSizeToFitWidth(true);
    login_->titleLabel().setMinimumScaleFactor(0.5);
    denied_->setBackgroundColor(style(2));
    denied_->titleLabel().setTextColor(tintColor());
    denied_->textLabel().setTextColor(style(18));
    for (auto* field : {email_.get(), password_.get()}) {
        field->setBackgroundColor(Color::whiteColor());
        field->layer().setCornerRadius(4.0);
        field->setTextInsets_ZUD({0, 10, 0, 10});
    }
    forgot_->setTitleColor(style(18));
    forgot_->setTitleColor(colorForStyle(21, kControlStateHighlighted),
                           platform::ui::ControlState::Highlighted);
    applyFonts();
}

void KLVWelcomeViewController::applyFonts() {
    bool pad = KLVIsPad();
    denied_->titleLabel().setFont(pad ? KelvoFont::kelvoFontOfSize(KLVFontSizeExtraLarge)
                                      : KelvoFont::kelvoBoldFontOfSize(KLVFontSizeLarge));
    denied_->textLabel().setFont(
        KelvoFont::kelvoFontOfSize(pad ? KLVFontSizeLarge : KLVFontSizeSmaller));
    email_->setFont(KelvoFont::kelvoBoldFontOfSize(KLVFontSizeDefault));
    // Copies the e-mail field's font, so that one has to be set first.
    password_->setFont(email_->font());
    forgot_->titleLabel().setFont(KelvoFont::kelvoBoldFontOfSize(15));
    if (platform::Device::current().screenWidth() <= 320) {
        // On a narrow screen two points come off the size the button's font has at this moment, so
        // 18 becomes 16.
        auto font = login_->titleLabel().font();
        login_->titleLabel().setFont(font.withSize(font.size() - 2));
    }
}

void KLVWelcomeViewController::setupNavigationBar() {
    cancel_ = std::make_shared<platform::ui::BarButtonItem>(
        platform::ui::SystemItem::Cancel, [this](auto&) { buttonTappedCancelLogin(); });
    navigationItem().setLeftBarButtonItem(cancel_);
}

// Gives nothing when the address does not parse or no program handles it. The same test decides
// whether the settings button is shown and whether a tap opens anything.
std::optional<platform::URL> KLVWelcomeViewController::openSettingsURL() {
    auto url = platform::URL::fromString(locationSettingsAddress);
    if (url && platform::URLOpener::shared().canOpenURL(*url)) {
        return url;
    }
    return std::nullopt;
}

void KLVWelcomeViewController::setupLocationDeniedViewIfNeeded() {
    // A second call must not replace the view, which may already be on screen and has its button
    // action attached.
    if (denied_) {
        return;
    }
    denied_ = std::make_shared<KLVLocationDeniedView>();
    denied_->openSettingsButton().addAction(platform::ui::ControlEvent::TouchUpInside,
                                            [this](auto&) { buttonTappedOpenSettings(); });
    // With nowhere to lead, the button is hidden and its height set to zero as well, so that it
    // claims no space.
    if (!openSettingsURL()) {
        denied_->openSettingsButton().setHidden(true);
        denied_->setOpenSettingsButtonHeight(0);
    }
}

void KLVWelcomeViewController::setupLoggingInView() {
    // The view built in code stands in when the XIB gives none, so loggingIn_ is set either way.
    // It is added after the form and so lies above it.
    loggingIn_ = KLVLoadingStatusView::viewFromDefaultXIB();
    if (!loggingIn_) {
        loggingIn_ = std::make_shared<KLVLoadingStatusView>();
    }
    view().addSubview(loggingIn_);
}

// Denied and authorized share one callback, which reads the current status again instead of
// relying on which notification came. Call this once per screen, as each call registers another
// set of observers.
void KLVWelcomeViewController::addObserverForLocationAuthorizationStatus() {
    auto& centre = platform::NotificationCenter::defaultCenter();
    auto changed = [this](const platform::Notification&) {
        receivedLocationAuthorizationStatusChange();
    };
    observers_.push_back(centre.addObserver(ZUDLocationManagerNotificationNameDenied, changed));
    observers_.push_back(centre.addObserver(ZUDLocationManagerNotificationNameAuthorized, changed));
    // The permission can be changed in the system settings while the application is in the
    // background, so the status is read again on return.
    observers_.push_back(centre.addObserver(
        kUIApplicationWillEnterForegroundNotification, [this](const platform::Notification&) {
            receivedApplicationWillEnterForegroundNotification();
        }));
}

// Leaves the fields alone, unlike an authorization change, so text typed before the switch to
// another program survives.
void KLVWelcomeViewController::receivedApplicationWillEnterForegroundNotification() {
    updateViewForCurrentLocationAuthorizationStatusAnimated(true);
}

void KLVWelcomeViewController::receivedLocationAuthorizationStatusChange() {
    applyCredentials();
    updateViewForCurrentLocationAuthorizationStatusAnimated(true);
}

// Brings the denied view in line with the current status. It acts only when the two disagree:
// denied or restricted and not shown fades it in, any other status while shown fades it out. Needs
// the denied view from setupLocationDeniedViewIfNeeded.
void KLVWelcomeViewController::updateViewForCurrentLocationAuthorizationStatusAnimated(
    bool animated) {
    using platform::location::AuthorizationStatus;
    auto duration = animated ? platform::milliseconds(500) : platform::Duration::zero();
    auto status = platform::location::LocationManager::authorizationStatus();
    locationHasBeenDenied_ =
        status == AuthorizationStatus::Restricted || status == AuthorizationStatus::Denied;
    // Being in a view tree is the record of being shown, so repeated calls do not add the view
    // twice.
    bool shown = denied_->superview() != nullptr;
    if (locationHasBeenDenied_ && !shown) {
        // Made transparent before it is added, so that the fade starts from nothing instead of
        // flashing the full view.
        denied_->setAlpha(0);
        denied_->setFrame(view().bounds());
        std::string text = localized("LocationRequiredText");
        if (status == AuthorizationStatus::Restricted) {
            text += "\n\n" + localized("LocationRestrictionsHint");
        }
        denied_->textLabel().setText(text);
        view().addSubview(denied_);
        platform::ui::View::animate(duration, [this] { denied_->setAlpha(1.0); });
    } else if (!locationHasBeenDenied_ && shown) {
        // The view leaves the tree only when the fade has ended, and by then the screen may have
        // been destroyed.
        std::weak_ptr<bool> alive = alive_;
        platform::ui::View::animate(
            duration, [this] { denied_->setAlpha(0); },
            [this, alive](bool) {
                if (!alive.expired()) {
                    denied_->removeFromSuperview();
                }
            });
    }
}

// Does nothing here and never calls the completion, so tryLoginAnimated stops at this point unless
// a derived class overrides it. An override has to pass the answer to the completion for the login
// to go on.
void KLVWelcomeViewController::requestLocationPermissionWithCompletionBlock(PermissionCompletion) {}

// Returns silently when a field is empty; showing an alert is left to the caller. A granted
// permission leads to performLoginAnimated, a refused one to the location-denied view.
void KLVWelcomeViewController::tryLoginAnimated(bool animated) {
    if (!loginFieldsAreValid()) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    requestLocationPermissionWithCompletionBlock([this, alive, animated](bool granted) {
        if (alive.expired()) {
            return;
        }
        if (granted) {
            performLoginAnimated(animated);
        } else {
            updateViewForCurrentLocationAuthorizationStatusAnimated(true);
        }
    });
}

// The result tells whether a request was sent, not whether the login succeeded. Authorization and
// fields are checked again here, because the permission answer may come well after the first
// check.
bool KLVWelcomeViewController::performLoginAnimated(bool) {
    auto name = username();
    auto typed = password();
    if (!ZUDLocationManager::hasSufficientAuthorizationStatus() || !name || !typed) {
        return false;
    }
    // Stored before the request, so that the reply can tell whether this name is still the
    // remembered one. If it was cleared or replaced in the meantime, the password is not stored.
    ZUDKeychainManager().setRememberedUsername(*name);
    email_->resignFirstResponder();
    password_->resignFirstResponder();
    std::weak_ptr<bool> alive = alive_;
    // Name and password are captured by value, since the reply can outlive both this call and the
    // screen. The keychain is updated in either case; only the completion hook needs a living
    // screen.
    webService().loginWithUsername(*name, *typed, true,
                                   [this, alive, name = *name, typed = *typed](
                                       bool success, const std::optional<platform::Error>& error) {
                                       ZUDKeychainManager keychain;
                                       // The password belongs only to the name it was typed with.
                                       if (success && keychain.rememberedUsername() == name) {
                                           keychain.setRememberedPassword(typed);
                                       }
                                       if (!alive.expired()) {
                                           loginDidCompleteWithSuccess(success, error);
                                       }
                                   });
    return true;
}

void KLVWelcomeViewController::loginDidCompleteWithSuccess(bool,
                                                           const std::optional<platform::Error>&) {}

bool KLVWelcomeViewController::loginFieldsAreValid() const {
    return username().has_value() && password().has_value();
}

// A name of nothing but white space counts as missing.
std::optional<std::string> KLVWelcomeViewController::username() const {
    auto name = trimmed(email_->text());
    return name.empty() ? std::nullopt : std::optional(name);
}

// Not trimmed, unlike the name: spaces can be part of a password, so even a single space counts as
// one.
std::optional<std::string> KLVWelcomeViewController::password() const {
    const auto& text = password_->text();
    return text.empty() ? std::nullopt : std::optional(text);
}

// Taller screens get wider gaps, and each limit includes its own value: 568 gives 20, 569 already
// gives 30. Orientation matters only for a pad taller than 667, where 1 or 2 gives 70 and any
// other value 45.
double KLVWelcomeViewController::deviceSpecificSpacingForOrientation(int orientation) const {
    double h = platform::Device::current().screenHeight();
    if (h <= 480) {
        return 10;
    }
    if (h <= 568) {
        return 20;
    }
    if (h <= 667) {
        return 30;
    }
    if (!KLVIsPad()) {
        return 60;
    }
    // Portrait and upside-down portrait.
    return orientation == 1 || orientation == 2 ? 70 : 45;
}

// Without a navigation controller a bar height of 44 is assumed, which gives 64 in all.
double KLVWelcomeViewController::navigationBarTopInset() const {
    auto* nav = navigationController();
    return (nav ? nav->navigationBar().bounds().size.height : 44) + 20.0;
}

void KLVWelcomeViewController::updateNavigationBarHidden(bool hidden, bool animated) {
    auto* nav = navigationController();
    // A bar already in the wanted state is left alone, so no needless animation starts.
    if (nav && nav->isNavigationBarHidden() != hidden) {
        nav->setNavigationBarHidden(hidden, animated);
    }
}

void KLVWelcomeViewController::buttonTappedOpenSettings() {
    // Looked up afresh at the tap, since the handler may have gone since the button was set up.
    if (auto url = openSettingsURL()) {
        platform::URLOpener::shared().openURL(*url);
    }
}

// The address comes from the current service configuration, so it follows the service in use. The
// alert appears only when a valid address could not be opened.
void KLVWelcomeViewController::buttonTappedForgotPassword() {
    auto address = webService().currentWebServiceConfiguration().urlForResetPassword();
    auto url = platform::URL::fromString(address);
    if (url && !platform::URLOpener::shared().openURL(*url)) {
        showNoBrowserAlert(address);
    }
}

// Without a browser the link would look dead; the merchant learns where the page is instead.
void KLVWelcomeViewController::showNoBrowserAlert(const std::string& address) {
    std::string message = localized("ForgotPasswordNoBrowserMessage");
    // Puts the address in place of the first "%@", which is two characters long. A translation
    // without that mark is shown unchanged.
    if (auto at = message.find("%@"); at != std::string::npos) {
        message.replace(at, 2, address);
    }
    platform::ui::AlertView::create(localized("ForgotPasswordNoBrowserTitle"), message, {},
                                    platform::Bundle::mainBundle().localizedString("OK"))
        ->show();
}

// Return in the e-mail field moves on to the password; in the password field it submits the form,
// or shows the alert if either value is missing.
bool KLVWelcomeViewController::textFieldShouldReturn(TextField& field) {
    if (&field == email_.get()) {
        password_->becomeFirstResponder();
        return true;
    }
    if (&field == password_.get()) {
        if (loginFieldsAreValid()) {
            tryLoginAnimated(true);
            return true;
        }
        showInvalidCredentialsAlert();
        return false;
    }
    return false;
}

bool KLVWelcomeViewController::textFieldShouldClear(TextField& field) {
    if (&field == email_.get()) {
        // A remembered password is of no use without its name, so both go. Applying the
        // credentials again then makes the password field follow the store.
        ZUDKeychainManager().resetRememberedUsernameAndPassword();
        applyCredentials();
    } else if (&field == password_.get()) {
        // The remembered name stays, so only the password has to be typed again.
        ZUDKeychainManager().resetRememberedPassword();
    }
    return true;
}

// Concerns missing input before any request is made; a login the service refuses goes to
// loginDidCompleteWithSuccess instead.
void KLVWelcomeViewController::showInvalidCredentialsAlert() {
    platform::ui::AlertView::create(localized("LoginInvalidCredentialsAlertTitle"),
                                    localized("LoginInvalidCredentialsAlertMessage"), {},
                                    platform::Bundle::mainBundle().localizedString("OK"))
        ->show();
}

} // namespace payment
