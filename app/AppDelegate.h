#pragma once

#include "app/LanguageIndex.h"
#include "app/PaperSizeIndex.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The application delegate: runs the launch sequence and is, for the rest of the process, the
// one holder of the chosen printer's settings. Seven of them are kept in the settings store;
// the selections are kept for the process only.
class AppDelegate {
public:
    explicit AppDelegate(
        platform::UserDefaults& store = platform::UserDefaults::standardUserDefaults());

    // The shared application's delegate; the class-level getters and setters act on it.
    static AppDelegate& shared();
    static void setShared(std::shared_ptr<AppDelegate> delegate);

    // Sets the card-payment package up with the integrator's API key (none when not configured).
    using PaymentSetup = std::function<bool(const std::optional<std::string>& apiKey)>;
    // The settings-store key of the card-payment package's API key.
    static constexpr const char* kPaymentAPIKeySetting = "paymentAPIKey";

    // Launch: set the card-payment package up (when a set-up is given) with the API key of the
    // settings store, pause the main thread (1.0 s unless changed), load the printer settings,
    // reset the selections. Always true.
    bool applicationDidFinishLaunchingWithOptions();
    void setLaunchPause(platform::Duration pause) { launchPause_ = pause; }
    // The app passes the package's facade; tests pass a facade on their own services.
    void setPaymentSetup(PaymentSetup setup) { paymentSetup_ = std::move(setup); }

    void loadPrinterSettings();

    const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<platform::ui::Window> window) { window_ = std::move(window); }

    const std::optional<std::string>& portName() const { return portName_; }
    const std::optional<std::string>& portSettings() const { return portSettings_; }
    const std::optional<std::string>& modelName() const { return modelName_; }
    const std::optional<std::string>& macAddress() const { return macAddress_; }
    std::optional<long> emulation() const { return emulation_; }
    std::optional<bool> cashDrawerOpenActiveHigh() const { return cashDrawerOpenActiveHigh_; }
    std::optional<long> allReceiptsSettings() const { return allReceiptsSettings_; }
    std::optional<long> selectedIndex() const { return selectedIndex_; }
    std::optional<LanguageIndex> selectedLanguage() const { return selectedLanguage_; }
    std::optional<PaperSizeIndex> selectedPaperSize() const { return selectedPaperSize_; }

    // Class level: compare the system's version with the argument, runs of digits by value.
    static bool isSystemVersionEqualTo(std::string_view version);
    static bool isSystemVersionGreaterThan(std::string_view version);
    static bool isSystemVersionGreaterThanOrEqualTo(std::string_view version);
    static bool isSystemVersionLessThan(std::string_view version);
    static bool isSystemVersionLessThanOrEqualTo(std::string_view version);
    static bool isIPhone();
    static bool isIPad();

    // Class level: read the shared delegate's fields ("" / 0 / false before launch), or set a
    // field and store it at once (an absent string removes its key).
    static std::string getPortName();
    static std::string getPortSettings();
    static std::string getModelName();
    static std::string getMacAddress();
    static void setPortName(std::optional<std::string> value);
    static void setPortSettings(std::optional<std::string> value);
    static void setModelName(std::optional<std::string> value);
    static void setMacAddress(std::optional<std::string> value);
    static long getEmulation();
    static void setEmulation(long value);
    static bool getCashDrawerOpenActiveHigh();
    static void setCashDrawerOpenActiveHigh(bool value);
    static long getAllReceiptsSettings();
    static void setAllReceiptsSettings(long value);
    static long getSelectedIndex();
    static void setSelectedIndex(long value);

private:
    // Sets the shared delegate's field and stores it under the key at once; an absent value
    // removes the key.
    template <typename T>
    static void storeSetting(std::optional<T> AppDelegate::*field, const std::string& key,
                             std::optional<T> value);
    static void storeStringSetting(std::optional<std::string> AppDelegate::*field,
                                   const std::string& key, std::optional<std::string> value) {
        storeSetting(field, key, std::move(value));
    }

    platform::UserDefaults& store_;
    platform::Duration launchPause_ = platform::seconds(1.0);
    PaymentSetup paymentSetup_;
    std::shared_ptr<platform::ui::Window> window_;
    std::optional<std::string> portName_;
    std::optional<std::string> portSettings_;
    std::optional<std::string> modelName_;
    std::optional<std::string> macAddress_;
    std::optional<long> emulation_;
    std::optional<bool> cashDrawerOpenActiveHigh_;
    std::optional<long> allReceiptsSettings_;
    std::optional<long> selectedIndex_;
    std::optional<LanguageIndex> selectedLanguage_;
    std::optional<PaperSizeIndex> selectedPaperSize_;
};
