/*
 * Builds and drives the registration form. show() creates it, hands it the completion, fills it
 * through awakeFromNib and then adds it to the key window. Filling reads the stored
 * identification: if that is complete, the fields are locked and a login starts at once, otherwise
 * the user starts one with the button. While a request runs, a blind covers all but the toolbar.
 * After a login from the button, the answer to an alert decides whether a device is created.
 */
#include "printer-extension/cloud/SMCloudServicesRegistrationView.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Window.h"
#include "printer-extension/cloud/CloudServicesSettings.h"
#include "printer-extension/cloud/Identification.h"

#include <nlohmann/json.hpp>

#include <fstream>

using namespace platform::ui;

namespace {

const Color brandBlue = Color::rgb(0.145, 0.216, 0.275);

std::filesystem::path resourceBundlePath() {
    return platform::Bundle::mainBundle().resourcePath() / "SMCloudServicesResources.bundle";
}

Image::Ptr bundleImage(const std::string& name) {
    std::ifstream in(resourceBundlePath() / name, std::ios::binary);
    platform::Bytes png((std::istreambuf_iterator<char>(in)), {});
    // A picture that cannot be decoded becomes null, which buildViews passes on to the button or
    // image view as it is.
    auto image = Image::fromPNG(png);
    return image ? *image : nullptr;
}

std::shared_ptr<Label> makeLabel(double size, bool bold = false) {
    auto label = make<Label>();
    label->setFont(bold ? Font::bold(size) : Font::system(size));
    return label;
}

std::shared_ptr<TextField> makeField(bool secure) {
    auto field = make<TextField>();
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setSecureTextEntry(secure);
    return field;
}

} // namespace

std::shared_ptr<SMCloudServicesRegistrationView>
SMCloudServicesRegistrationView::show(std::function<void()> completion) {
    auto form = make<SMCloudServicesRegistrationView>();
    form->setCompletion(std::move(completion));
    // This cannot move into the constructor: it may start a request, which calls
    // shared_from_this(), and that works only once a shared pointer owns the form.
    form->awakeFromNib();
    // Without a key window the form is returned but not shown, and finishExchange drops replies
    // for as long as it has no superview.
    if (Window* window = Window::keyWindow()) {
        window->addPresentedView(form);
    }
    return form;
}

std::string SMCloudServicesRegistrationView::bundleVersion() {
    std::ifstream in(resourceBundlePath() / "Info.json");
    // With exceptions off, a missing or broken file gives a discarded value. That is no object, so
    // the version comes out empty.
    auto info = nlohmann::json::parse(in, nullptr, false);
    if (info.is_object() && info.contains("CFBundleShortVersionString") &&
        info["CFBundleShortVersionString"].is_string()) {
        return info["CFBundleShortVersionString"].get<std::string>();
    }
    return "";
}

// The pairs a=1 and b=2 turn "/x" into "/x?a=1&b=2". Names and values are percent-encoded, so that
// an "&" or "=" inside a password does not end its pair. The address must not have a query yet,
// since "?" is added in every case.
std::string SMCloudServicesRegistrationView::appendParamDictionary(const std::string& address,
                                                                   const Params& params) {
    std::string query;
    for (const auto& [name, value] : params) {
        if (!query.empty()) {
            query += '&';
        }
        query += platform::HttpsClient::percentEncode(name);
        query += '=';
        query += platform::HttpsClient::percentEncode(value);
    }
    return address + "?" + query;
}

SMCloudServicesRegistrationView::SMCloudServicesRegistrationView() {
    buildViews();
}

// The order of the addSubview calls matters: the background comes first, to lie beneath the
// controls and catch the taps beside them, and the blind and indicator come last, to lie above the
// form.
void SMCloudServicesRegistrationView::buildViews() {
    setBackgroundColor(Color::white(0.95));
    background_ = make<Control>();
    // The actions capture the bare this. The controls belong to the form, so a shared pointer in
    // them would make a cycle and keep the form alive for good.
    background_->addAction(ControlEvent::TouchUpInside,
                           [this](Control&) { touchUpInsideBackgroundView(); });
    addSubview(background_);
    toolbar_ = make<View>();
    toolbar_->setBackgroundColor(brandBlue);
    addSubview(toolbar_);
    toolbarTitle_ = makeLabel(17, true);
    toolbarTitle_->setTextColor(Color::whiteColor());
    toolbarTitle_->setTextAlignment(TextAlignment::Center);
    toolbarTitle_->setAdjustsFontSizeToFitWidth(true);
    toolbar_->addSubview(toolbarTitle_);
    close_ = Button::withType(ButtonType::Custom);
    close_->setTitle("\u2715");
    close_->setTitleColor(Color::whiteColor());
    close_->setImage(bundleImage("close.png"));
    close_->addAction(ControlEvent::TouchUpInside,
                      [this](Control&) { touchUpInsideCloseButton(); });
    toolbar_->addSubview(close_);
    cloudLogo_ = Button::withType(ButtonType::Custom);
    cloudLogoImage_ = make<ImageView>(bundleImage("cloudservices_logo.png"));
    // The picture lies inside the button and must let touches through, or the button's action
    // would not run.
    cloudLogoImage_->setUserInteractionEnabled(false);
    cloudLogo_->addSubview(cloudLogoImage_);
    cloudLogo_->addAction(ControlEvent::TouchUpInside,
                          [this](Control&) { touchUpInsideCloudServicesLogoImageView(); });
    addSubview(cloudLogo_);
    // The loop runs over the addresses of the members, because the members themselves have to
    // receive the new labels.
    for (auto* title : {&usernameTitle_, &passwordTitle_, &retailerNameTitle_, &deviceNameTitle_,
                        &deviceIdTitle_, &learnTitle_}) {
        *title = makeLabel(15);
        addSubview(*title);
    }
    username_ = makeField(false);
    password_ = makeField(true);
    addSubview(username_);
    addSubview(password_);
    register_ = Button::withType(ButtonType::Custom);
    register_->layer().setBorderWidth(1);
    register_->layer().setCornerRadius(6);
    register_->setBackgroundColor(Color::whiteColor());
    register_->addAction(ControlEvent::TouchUpInside,
                         [this](Control&) { touchUpInsideRegisterButton(); });
    addSubview(register_);
    for (auto* value : {&retailerName_, &deviceName_, &deviceId_}) {
        *value = makeLabel(15, true);
        addSubview(*value);
    }
    dashboardLogo_ = Button::withType(ButtonType::Custom);
    dashboardLogoImage_ = make<ImageView>(bundleImage("dashboard_logo.png"));
    dashboardLogoImage_->setUserInteractionEnabled(false);
    dashboardLogo_->addSubview(dashboardLogoImage_);
    dashboardLogo_->addAction(ControlEvent::TouchUpInside,
                              [this](Control&) { touchUpInsideDashboardLogoImageView(); });
    addSubview(dashboardLogo_);
    blind_ = make<View>();
    blind_->setBackgroundColor(Color::black().withAlpha(0.4));
    blind_->setHidden(true);
    addSubview(blind_);
    indicator_ = make<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
    indicator_->setHidden(true);
    addSubview(indicator_);
}

void SMCloudServicesRegistrationView::layoutSubviews() {
    const Rect b = bounds();
    // The column keeps 20 free on each side and grows to 420 at most: a form 320 wide gets 280
    // starting at 20, one 800 wide gets 420 starting at 190.
    const double width = std::min(b.size.width - 40, 420.0);
    const double left = (b.size.width - width) / 2;
    background_->setFrame(b);
    toolbar_->setFrame({{0, 0}, {b.size.width, 44}});
    toolbarTitle_->setFrame({{(b.size.width - 200) / 2, 0}, {200, 44}});
    close_->setFrame({{b.size.width - 30, 0}, {20, 44}});
    double y = 60;
    // Places a view at y and moves y below it with a gap of 8, so the calls must follow the order
    // on screen. The logo at 60 with height 40 puts the next row at 108.
    auto row = [&](View& view, double height) {
        view.setFrame({{left, y}, {width, height}});
        y += height + 8;
    };
    row(*cloudLogo_, 40);
    cloudLogoImage_->setFrame({{0, 0}, {width, 40}});
    row(*usernameTitle_, 20);
    row(*username_, 34);
    row(*passwordTitle_, 20);
    row(*password_, 34);
    row(*register_, 40);
    // Title and value share a line: 110 for the title, a gap of 5, the rest for the value. The
    // pairs copy the shared pointers, not the labels, so the frames reach the form's own labels.
    for (auto& [title, value] :
         {std::pair{retailerNameTitle_, retailerName_}, std::pair{deviceNameTitle_, deviceName_},
          std::pair{deviceIdTitle_, deviceId_}}) {
        title->setFrame({{left, y}, {110, 22}});
        value->setFrame({{left + 115, y}, {width - 115, 22}});
        y += 28;
    }
    row(*learnTitle_, 20);
    row(*dashboardLogo_, 40);
    dashboardLogoImage_->setFrame({{0, 0}, {width, 40}});
    // The blind leaves the toolbar free, so the form can be closed while a request runs.
    blind_->setFrame({{0, 44}, {b.size.width, b.size.height - 44}});
    indicator_->setCenter({b.size.width / 2, b.size.height / 2});
}

// Until awakeFromNib has set the language bundle, the key itself serves as the text.
std::string SMCloudServicesRegistrationView::text(const std::string& key) const {
    return languageBundle_ ? languageBundle_->localizedString(key) : key;
}

void SMCloudServicesRegistrationView::awakeFromNib() {
    // Only the first preferred language counts, with "en" when there is none. The bundle has to be
    // set before the first text() call below.
    auto languages = platform::Bundle::preferredLanguages();
    std::string language = languages.empty() ? "en" : languages.front();
    languageBundle_ = std::make_unique<platform::Bundle>(resourceBundlePath(),
                                                         std::vector<std::string>{language});
    if (Window* window = Window::keyWindow()) {
        setFrame(window->bounds());
    }
    toolbarTitle_->setText(text("Cloud Services"));
    usernameTitle_->setText(text("User Name"));
    passwordTitle_->setText(text("Password"));
    username_->setPlaceholder(text("User Name (E-mail)"));
    password_->setPlaceholder(text("Password"));
    register_->setTitle(text("Registration"));
    retailerNameTitle_->setText(text("Retailer :"));
    deviceNameTitle_->setText(text("Device :"));
    deviceIdTitle_->setText(text("Device ID :"));
    learnTitle_->setText(text("Learn"));
    // rfind with position 0 tests only the start, so "ja" and "ja-JP" both match. Both logo
    // pictures are then taken away.
    if (language.rfind("ja", 0) == 0) {
        cloudLogoImage_->setImage(nullptr);
        dashboardLogoImage_->setImage(nullptr);
    }
    // The order must be that of the fields in RegistrationValues. All seven are strings, so the
    // compiler would accept two that were swapped.
    values_ = {Identification::getRetailerKey(),   Identification::getRetailerId(),
               Identification::getDeviceId(),      Identification::getRetailerSession(),
               Identification::getDeviceSession(), Identification::getRetailerName(),
               Identification::getDeviceName()};
    if (values_.complete()) {
        disableRegistrationInterface();
    } else {
        register_->setTitleColor(brandBlue);
        register_->layer().setBorderColor(brandBlue);
        // An incomplete identification is dropped as a whole, so the form shows no leftover names.
        // What is stored stays untouched until an exchange succeeds.
        values_ = {};
    }
    username_->setText(Identification::rememberedUserName());
    password_->setText(Identification::rememberedPassword());
    showValues();
    // This login takes user name and password from the text fields, so it must come after they are
    // filled above.
    if (values_.complete()) {
        communicationWithType(loginOnOpen);
    }
}

void SMCloudServicesRegistrationView::showValues() {
    retailerName_->setText(values_.retailerName);
    deviceName_->setText(values_.deviceName);
    deviceId_->setText(values_.deviceId);
}

void SMCloudServicesRegistrationView::touchUpInsideRegisterButton() {
    touchUpInsideBackgroundView();
    if (username_->text().empty() || password_->text().empty()) {
        alert("Failed to the device registration.", text("Failed Device Registration 1stMessage"));
        return;
    }
    // Remembered before the reply is known, so the next form opens with this login filled in even
    // if it fails.
    Identification::rememberLogin(username_->text(), password_->text());
    communicationWithType(login);
}

void SMCloudServicesRegistrationView::touchUpInsideCloseButton() {
    if (completion_) {
        // The completion is queued instead of called, so that it does not run in the middle of
        // closing the form.
        platform::mainQueue().async(completion_);
    }
    // Leaving the superview is also the sign by which finishExchange knows that a late reply has
    // no one to tell.
    removeFromSuperview();
}

void SMCloudServicesRegistrationView::touchUpInsideCloudServicesLogoImageView() {
    if (auto url = platform::URL::fromString(CloudServicesSettings::current().webHost +
                                             "/welcome/retailers/im/")) {
        platform::URLOpener::shared().openURL(*url);
    }
}

void SMCloudServicesRegistrationView::touchUpInsideDashboardLogoImageView() {
    std::string address = CloudServicesSettings::current().dashboardHost + "/login";
    if (!username_->text().empty()) {
        address += "?login=" + username_->text();
    }
    if (auto url = platform::URL::fromString(address)) {
        platform::URLOpener::shared().openURL(*url);
    }
}

void SMCloudServicesRegistrationView::touchUpInsideBackgroundView() {
    username_->resignFirstResponder();
    password_->resignFirstResponder();
}

void SMCloudServicesRegistrationView::setBlind(bool on) {
    blind_->setHidden(!on);
    indicator_->setHidden(!on);
    if (on) {
        indicator_->startAnimating();
    } else {
        indicator_->stopAnimating();
    }
}

// Used both for a form that opens with a complete identification and after a device has been
// created, so that no second registration is started from it.
void SMCloudServicesRegistrationView::disableRegistrationInterface() {
    for (auto* field : {username_.get(), password_.get()}) {
        field->setEnabled(false);
        field->setTextColor(Color::white(0.6));
    }
    register_->setEnabled(false);
    register_->setBackgroundColor(Color::white(0.98));
    register_->setTitleColor(Color::white(0.7));
    register_->layer().setBorderColor(Color::white(0.9));
}

void SMCloudServicesRegistrationView::alert(const std::string& title, const std::string& message,
                                            long tag, std::optional<std::string> cancel) {
    std::vector<std::string> others{"OK"};
    auto view = AlertView::create(title, message, {}, std::move(cancel), others);
    // A negative tag makes a plain notice whose answer is not looked at. From 0 upwards the form
    // becomes the delegate and hears which button was pressed.
    if (tag >= 0) {
        view->setTag(tag);
        view->setDelegate(
            std::static_pointer_cast<SMCloudServicesRegistrationView>(shared_from_this()));
    }
    view->show();
}

void SMCloudServicesRegistrationView::alertViewClickedButtonAtIndex(AlertView& alert, long index) {
    // Any button other than Cancel counts as consent.
    bool ok = index != alert.cancelButtonIndex();
    // The delegate is cleared before anything else starts, so the form hears no more from this
    // alert.
    alert.setDelegate({});
    // Tag 0 belongs to the question asked after a login from the button, so values_ already holds
    // the key and session the creation sends.
    if (ok && alert.tag() == 0) {
        communicationWithType(createDevice);
    }
}
