#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <atomic>
#include <functional>
#include <memory>

namespace payment {

// A short picture over the whole app when a jack reader is plugged in or pulled out, while the
// app is in the foreground. Silent for Bluetooth readers, when the integrating app turned the
// notices off, and while the card reader screen shows the reader state itself.
class ZUDCardReaderStateUINotificationCenter {
public:
    static constexpr const char* kPluggedInImage = "cardReader-pluggedIn";
    static constexpr const char* kPluggedOutImage = "cardReader-pluggedOut";

    // The one instance of the process, over the reader manager; created on first use.
    static ZUDCardReaderStateUINotificationCenter& sharedInstance();

    // An instance of its own: reader changes come from `readerNotifications`, the app's
    // foreground and background from `appNotifications`.
    ZUDCardReaderStateUINotificationCenter(platform::NotificationCenter& readerNotifications,
                                           platform::NotificationCenter& appNotifications,
                                           std::function<bool()> isConnectionTypeBluetooth);
    ~ZUDCardReaderStateUINotificationCenter();
    ZUDCardReaderStateUINotificationCenter(const ZUDCardReaderStateUINotificationCenter&) = delete;
    ZUDCardReaderStateUINotificationCenter&
    operator=(const ZUDCardReaderStateUINotificationCenter&) = delete;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool shouldShowTooltipsForReaderStatusChanges() const { return shouldShow_; }
    void setShouldShowTooltipsForReaderStatusChanges(bool show) { shouldShow_ = show; }

    void startListeningForCardReaderChanges();
    void stopListeningForCardReaderChanges();
    bool isListeningForCardReaderChanges() const { return readerObserver_ != 0; }
    void applicationWillEnterForeground();
    void applicationDidEnterBackground();
    void cardReaderInsertDidChange(const platform::Notification& notification);

private:
    void setupAppDelegateListeners();

    platform::NotificationCenter& readerNotifications_;
    platform::NotificationCenter& appNotifications_;
    std::function<bool()> isConnectionTypeBluetooth_;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> shouldShow_{true};
    platform::NotificationCenter::ObserverId readerObserver_ = 0;
    platform::NotificationCenter::ObserverId foregroundObserver_ = 0;
    platform::NotificationCenter::ObserverId backgroundObserver_ = 0;
};

} // namespace payment
