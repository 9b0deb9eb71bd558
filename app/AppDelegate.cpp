/*
 * Runs the launch sequence and serves printer settings to the rest of the app through one shared
 * delegate. Launch copies the settings store into optional fields; the static getters read those
 * fields, not the store, while the static setters for printer settings change field and store
 * together. A value written to the store by other means therefore shows only after
 * loadPrinterSettings runs again. The version and device queries ask Device directly and touch no
 * delegate state.
 */
#include "app/AppDelegate.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/NumericCompare.h"

#include <thread>

using platform::Device;
using platform::UserInterfaceIdiom;

namespace {

// Function-local, so the slot is constructed on first use, whatever the order in which other
// static objects are initialised.
std::shared_ptr<AppDelegate>& sharedSlot() {
    static std::shared_ptr<AppDelegate> delegate;
    return delegate;
}

// The sign follows the system's side: negative means the system is older than the argument. Digit
// runs count by value, so system "10.0" against "9.0" is positive, where a plain text comparison
// would say the opposite.
int compareSystemVersion(std::string_view version) {
    return platform::numericCompare(Device::current().systemVersion(), version);
}

} // namespace

AppDelegate::AppDelegate(platform::UserDefaults& store) : store_(store) {}

AppDelegate& AppDelegate::shared() {
    // An empty slot is filled with a delegate on the standard store, so the class-level getters
    // work before launch and after setShared is given null. The returned reference owns nothing:
    // setShared may destroy the delegate behind it.
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<AppDelegate>();
    }
    return *slot;
}

void AppDelegate::setShared(std::shared_ptr<AppDelegate> delegate) {
    sharedSlot() = std::move(delegate);
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions() {
    // The package logs its own refusal (no key, set up before); the answer changes nothing here.
    if (paymentSetup_) {
        auto apiKey = store_.stringForKey(kPaymentAPIKeySetting);
        // An empty key is passed on as none, so the set-up sees a single form of "not configured".
        paymentSetup_(apiKey && !apiKey->empty() ? apiKey : std::nullopt);
    }
    // Blocks the launching thread. The settings are read only afterwards, so the printer fields
    // stay unset during the pause unless something else fills them.
    std::this_thread::sleep_for(launchPause_);
    loadPrinterSettings();
    selectedIndex_ = 0;
    selectedLanguage_ = LanguageIndex::english;
    selectedPaperSize_ = PaperSizeIndex::twoInch;
    return true;
}

void AppDelegate::loadPrinterSettings() {
    // Defaults are registered before the reads below, so a first launch gets emulation 1, an
    // active-high drawer and receipts setting 7. The getters' own fallbacks (0 and false) apply
    // only to fields that hold no value.
    store_.registerDefaults({{"portName", ""}});
    store_.registerDefaults({{"portSettings", ""}});
    store_.registerDefaults({{"modelName", ""}});
    store_.registerDefaults({{"macAddress", ""}});
    store_.registerDefaults({{"emulation", 1}});
    store_.registerDefaults({{"cashDrawerOpenActiveHigh", true}});
    store_.registerDefaults({{"allReceiptsSettings", 7}});

    // A stored value of another type (a number under "portName", say) reads as the default.
    portName_ = store_.stringForKey("portName").value_or("");
    portSettings_ = store_.stringForKey("portSettings").value_or("");
    modelName_ = store_.stringForKey("modelName").value_or("");
    macAddress_ = store_.stringForKey("macAddress").value_or("");
    emulation_ = store_.integerForKey("emulation");
    cashDrawerOpenActiveHigh_ = store_.boolForKey("cashDrawerOpenActiveHigh");
    allReceiptsSettings_ = store_.integerForKey("allReceiptsSettings");
}

bool AppDelegate::isSystemVersionEqualTo(std::string_view version) {
    return compareSystemVersion(version) == 0;
}
bool AppDelegate::isSystemVersionGreaterThan(std::string_view version) {
    return compareSystemVersion(version) > 0;
}
bool AppDelegate::isSystemVersionGreaterThanOrEqualTo(std::string_view version) {
    return compareSystemVersion(version) >= 0;
}
bool AppDelegate::isSystemVersionLessThan(std::string_view version) {
    return compareSystemVersion(version) < 0;
}
bool AppDelegate::isSystemVersionLessThanOrEqualTo(std::string_view version) {
    return compareSystemVersion(version) <= 0;
}

bool AppDelegate::isIPhone() {
    return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::phone;
}
bool AppDelegate::isIPad() {
    return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::pad;
}

// Absent and empty both come back as ""; the instance accessor portName() keeps them apart.
std::string AppDelegate::getPortName() {
    return shared().portName_.value_or("");
}
std::string AppDelegate::getPortSettings() {
    return shared().portSettings_.value_or("");
}
std::string AppDelegate::getModelName() {
    return shared().modelName_.value_or("");
}
std::string AppDelegate::getMacAddress() {
    return shared().macAddress_.value_or("");
}

template <typename T>
void AppDelegate::storeSetting(std::optional<T> AppDelegate::*field, const std::string& key,
                               std::optional<T> value) {
    AppDelegate& delegate = shared();
    delegate.*field = std::move(value);
    // The argument has been moved from by now, so the store is fed from the field. With
    // setPortName(std::nullopt) the field is cleared and the key removed; the next load then finds
    // the registered "" again.
    if (const auto& stored = delegate.*field) {
        delegate.store_.setObject(*stored, key);
    } else {
        delegate.store_.removeObjectForKey(key);
    }
    delegate.store_.synchronize();
}

void AppDelegate::setPortName(std::optional<std::string> value) {
    storeStringSetting(&AppDelegate::portName_, "portName", std::move(value));
}
void AppDelegate::setPortSettings(std::optional<std::string> value) {
    storeStringSetting(&AppDelegate::portSettings_, "portSettings", std::move(value));
}
void AppDelegate::setModelName(std::optional<std::string> value) {
    storeStringSetting(&AppDelegate::modelName_, "modelName", std::move(value));
}
void AppDelegate::setMacAddress(std::optional<std::string> value) {
    storeStringSetting(&AppDelegate::macAddress_, "macAddress", std::move(value));
}

long AppDelegate::getEmulation() {
    return shared().emulation_.value_or(0);
}
void AppDelegate::setEmulation(long value) {
    // The type is spelled out because it cannot be deduced from a plain number passed where an
    // optional is expected.
    storeSetting<long>(&AppDelegate::emulation_, "emulation", value);
}

bool AppDelegate::getCashDrawerOpenActiveHigh() {
    return shared().cashDrawerOpenActiveHigh_.value_or(false);
}
void AppDelegate::setCashDrawerOpenActiveHigh(bool value) {
    storeSetting<bool>(&AppDelegate::cashDrawerOpenActiveHigh_, "cashDrawerOpenActiveHigh", value);
}

long AppDelegate::getAllReceiptsSettings() {
    return shared().allReceiptsSettings_.value_or(0);
}
void AppDelegate::setAllReceiptsSettings(long value) {
    storeSetting<long>(&AppDelegate::allReceiptsSettings_, "allReceiptsSettings", value);
}

long AppDelegate::getSelectedIndex() {
    return shared().selectedIndex_.value_or(0);
}
// Changes the field only: nothing reaches the store, and launch puts it back to 0.
void AppDelegate::setSelectedIndex(long value) {
    shared().selectedIndex_ = value;
}
