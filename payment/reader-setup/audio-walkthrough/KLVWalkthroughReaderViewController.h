#pragma once

#include "payment/NRVUIElements/ZUDNetworkActivityView.h"
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughViewController.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// What every reader set-up walkthrough needs on top of the carousel: a support call, a retry
// that either starts a new connection attempt or shakes the pictures, an activity overlay that
// hides the buttons while it shows, a Cancel bar button and dismissal.
class KLVWalkthroughReaderViewController : public KLVWalkthroughViewController {
public:
    // The shake of the pictures when a retry starts nothing: ±7.5 degrees, twice, in a second.
    static constexpr const char* kShakeKey = "transform.rotation.z";
    static constexpr double kShakeAngle = 0.1309;
    static constexpr double kShakeSeconds = 1.0;

    KLVWalkthroughReaderViewController() = default;

    // The back-end client whose account details give the support phone (the default service
    // unless set).
    NRVCashierWebService& webService() const;
    void setWebService(NRVCashierWebService* service) { webService_ = service; }

    std::optional<platform::URL> supportPhoneUrl() const;
    std::string supportPhoneNumberForDisplay() const;
    void callSupportFromButton();

    void showActivityView();
    void dismissActivityView();
    const std::shared_ptr<ZUDNetworkActivityView>& activityView() const { return activityView_; }
    void setButtonsEnabled(bool enabled);
    void setLeftBarButtonItemVisible(bool visible, bool animated);

    virtual void dismissFromButton();
    virtual void dismissWithSuccessFromButton();
    virtual void dismissFromButton(bool setupSuccess);
    // True when a new connection attempt was started; the base starts none.
    virtual bool retryConnectingToDevice() { return false; }
    void retryConnectionFromButton();

private:
    void shakePictures();

    std::shared_ptr<ZUDNetworkActivityView> activityView_;
    NRVCashierWebService* webService_ = nullptr;
};

} // namespace payment
