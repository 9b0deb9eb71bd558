/*
 * Turns reader state changes into plugged-in and pulled-out tooltips. The two app lifecycle
 * subscriptions last as long as the object, while the reader subscription is dropped on entering
 * the background and made anew on return. Each reader notification then passes the on/off flags
 * and the Bluetooth check before its from and to states choose a picture.
 */
#include "payment/reader-setup/audio-walkthrough/ZUDCardReaderStateUINotificationCenter.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/NRVToolTip.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "platform/ui/ApplicationLifecycle.h"

namespace payment {

namespace {

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so an entry
// stored as something other than std::string counts as missing. The result points into the
// notification and must not outlive it.
const std::string* stringEntry(const platform::Notification& notification, const char* key) {
    const auto found = notification.userInfo.find(key);
    return found == notification.userInfo.end() ? nullptr
                                                : std::any_cast<std::string>(&found->second);
}

} // namespace

ZUDCardReaderStateUINotificationCenter& ZUDCardReaderStateUINotificationCenter::sharedInstance() {
    // Never deleted, so the `this` captured by its observers stays valid until the process ends.
    // Both roles use the default notification centre here.
    static auto* instance = new ZUDCardReaderStateUINotificationCenter(
        platform::NotificationCenter::defaultCenter(),
        platform::NotificationCenter::defaultCenter(),
        [] { return ZUDReaderManager::sharedInstance().isConnectionTypeBluetooth(); });
    return *instance;
}

ZUDCardReaderStateUINotificationCenter::ZUDCardReaderStateUINotificationCenter(
    platform::NotificationCenter& readerNotifications,
    platform::NotificationCenter& appNotifications, std::function<bool()> isConnectionTypeBluetooth)
    : readerNotifications_(readerNotifications), appNotifications_(appNotifications),
      isConnectionTypeBluetooth_(std::move(isConnectionTypeBluetooth)) {
    setupAppDelegateListeners();
    // Listening starts at once, without waiting for a foreground notification.
    startListeningForCardReaderChanges();
}

// The observers capture a raw `this`, so all three must be removed before the object goes away.
ZUDCardReaderStateUINotificationCenter::~ZUDCardReaderStateUINotificationCenter() {
    stopListeningForCardReaderChanges();
    appNotifications_.removeObserver(foregroundObserver_);
    appNotifications_.removeObserver(backgroundObserver_);
}

void ZUDCardReaderStateUINotificationCenter::setupAppDelegateListeners() {
    foregroundObserver_ = appNotifications_.addObserver(
        platform::ui::kApplicationWillEnterForegroundNotification,
        [this](const platform::Notification&) { applicationWillEnterForeground(); });
    backgroundObserver_ = appNotifications_.addObserver(
        platform::ui::kApplicationDidEnterBackgroundNotification,
        [this](const platform::Notification&) { applicationDidEnterBackground(); });
}

// Never subscribed twice, however often the app comes back.
void ZUDCardReaderStateUINotificationCenter::startListeningForCardReaderChanges() {
    // Overwriting a live id would leave the old observer registered with no way to remove it, and
    // each change would show two tooltips.
    stopListeningForCardReaderChanges();
    readerObserver_ =
        readerNotifications_.addObserver(kZUDReaderManagerNotificationNameReaderChange,
                                         [this](const platform::Notification& notification) {
                                             cardReaderInsertDidChange(notification);
                                         });
}

void ZUDCardReaderStateUINotificationCenter::stopListeningForCardReaderChanges() {
    // Zero stands for "not subscribed", which makes repeated calls harmless and is what
    // isListeningForCardReaderChanges() tests.
    if (readerObserver_ != 0) {
        readerNotifications_.removeObserver(readerObserver_);
        readerObserver_ = 0;
    }
}

void ZUDCardReaderStateUINotificationCenter::applicationWillEnterForeground() {
    // Resubscribes unconditionally, so a stop requested by hand lasts only until the app next
    // returns to the foreground.
    startListeningForCardReaderChanges();
}

void ZUDCardReaderStateUINotificationCenter::applicationDidEnterBackground() {
    stopListeningForCardReaderChanges();
}

void ZUDCardReaderStateUINotificationCenter::cardReaderInsertDidChange(
    const platform::Notification& notification) {
    // The connection type is asked for at each change, so switching reader type takes effect
    // without resubscribing. An empty function counts as not Bluetooth.
    if (!enabled_ || !shouldShow_ || (isConnectionTypeBluetooth_ && isConnectionTypeBluetooth_())) {
        return;
    }
    const auto* from = stringEntry(notification, kZUDReaderManagerNotificationKeyReaderStateFrom);
    const auto* to = stringEntry(notification, kZUDReaderManagerNotificationKeyReaderStateTo);
    if (!from || !to) {
        return;
    }
    // Leaving "unplugged" shows the plugged-in picture whatever the new state is. Reaching
    // "unplugged" shows the other one, except from "unknown": that only reveals that no reader was
    // there, not that one was pulled out. Changes between two other states show nothing.
    if (*from == kZUDReaderManagerReaderStateUnplugged) {
        NRVToolTip::displayDefaultToolTipWithIconImage(kelvoSharedImageNamed(kPluggedInImage));
    } else if (*to == kZUDReaderManagerReaderStateUnplugged &&
               *from != kZUDReaderManagerReaderStateUnknown) {
        NRVToolTip::displayDefaultToolTipWithIconImage(kelvoSharedImageNamed(kPluggedOutImage));
    }
}

} // namespace payment
