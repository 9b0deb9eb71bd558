/*
 * Declares a view controller that receives the reports of the device provider, the carousel and
 * the support alert itself, so scan results, picks and taps end in one object. It keeps no device
 * list of its own: deviceProvider() and currentDevices() go through the walkthrough provider at
 * every call. The image, label and button outlets are owned here, while the pulsating view, the
 * carousel and the alert are held weakly, so their accessors can return null. Instances come from
 * walkthroughForProvider, since the constructor is private.
 */
#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/reader-setup/walkthrough/KLVDeviceCarousel.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughProvider.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughPulsatingView.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughVCDelegate.h"
#include "payment/screens/KLVViewController.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace payment {

// The screen on which the merchant pairs a reader: it scans, shows the readers found in a
// carousel, connects to the one picked and has it kept as the merchant's reader. Every text,
// icon, timing and limit comes from its provider; discovery and connection from the provider's
// device provider. It keeps one state number and redraws everything from it.
class KLVWalkthroughVC : public KLVViewController,
                         public KLVWalkthroughDeviceProviderDelegate,
                         public KLVDeviceCarouselDelegate,
                         public KLVDeviceCarouselDataSource,
                         public platform::ui::AlertViewDelegate {
public:
    // The screen of the provider, which it owns; it becomes the device provider's delegate.
    static std::shared_ptr<KLVWalkthroughVC>
    walkthroughForProvider(std::shared_ptr<KLVWalkthroughProviderProtocol> provider,
                           std::weak_ptr<KLVWalkthroughVCDelegate> delegate);
    ~KLVWalkthroughVC() override;

    unsigned state() const { return state_; }
    unsigned previousState() const { return previousState_; }
    // Takes a plain unsigned, so the compiler accepts numbers outside the known states; the
    // Bluetooth provider answers such a number, 9 for example, with the same empty configuration
    // as state 0.
    void setState(unsigned state);
    unsigned long scanCount() const { return scanCount_; }
    unsigned long errorCount() const { return errorCount_; }
    // Returns a reference to the member, so a caller that may outlive the screen has to copy the
    // pointer.
    const std::shared_ptr<KLVWalkthroughProviderProtocol>& provider() const { return provider_; }
    // Null once the delegate has been destroyed or if none was set; callers have to check the
    // result before use.
    std::shared_ptr<KLVWalkthroughVCDelegate> delegate() const { return delegate_.lock(); }
    // Held weakly: the caller must keep the delegate alive, or later reports have nobody to go to.
    void setDelegate(std::weak_ptr<KLVWalkthroughVCDelegate> d) { delegate_ = std::move(d); }

    // Outlets of the layout.
    platform::ui::ImageView& imageView() { return *imageView_; }
    // The outlet accessors dereference their pointers without a check. Those pointers start out
    // null, so no outlet may be touched before the layout has been built.
    platform::ui::View& imageContainer() { return *imageContainer_; }
    platform::ui::Label& labelUserMessage() { return *labelUserMessage_; }
    KLVButton& buttonPrimary() { return *buttonPrimary_; }
    KLVButton& buttonSecondary() { return *buttonSecondary_; }
    // The secondary button shares the row: the spacing rule wins over the primary's trailing.
    bool buttonsShareRow() const { return buttonsShareRow_; }
    // Null before such a view is inserted and again after it has been released, as the member does
    // not keep it alive.
    std::shared_ptr<KLVWalkthroughPulsatingView> currentPulsatingView() const {
        return currentPulsatingView_.lock();
    }
    std::shared_ptr<KLVDeviceCarousel> currentDeviceCarousel() const {
        return currentDeviceCarousel_.lock();
    }
    std::shared_ptr<platform::ui::AlertView> currentAlertView() const {
        return currentAlertView_.lock();
    }
    // The configuration on screen (applied at the last state change).
    const KLVWalkthroughStateConfiguration::Ptr& appliedConfiguration() const {
        // Empty until a first configuration has been applied.
        return appliedConfiguration_;
    }

    void startScanningIfPossible();
    void stopScanning();
    void buttonTappedAtIndex(size_t index);
    void connectToCenteredDeviceIfPossible();
    void connectToDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device);
    void callSupport();
    void dismissWithSuccess(bool success, bool retryWithCable);
    KLVWalkthroughStateConfiguration::Ptr configurationForState(unsigned state) const;
    // Asked of the provider at every call, because the width depends on the key window: 220 up to
    // 320 points, 260 above.
    double imageViewWidth() const { return provider_->iconWidth(); }
    double pulseAnimationOffset() const;

    // Device provider.
    void provider(KLVWalkthroughDeviceProviderProtocol& provider,
                  const KLVWalkthroughDevices& devices,
                  const std::optional<platform::Error>& error) override;
    // An empty error means the reader is connected. On failure the device is still passed along
    // with the error, so a non-null device is no sign of success.
    void providerDidConnect(KLVWalkthroughDeviceProviderProtocol& provider,
                            const KLVWalkthroughDeviceProviderDevice::Ptr& device,
                            const std::optional<platform::Error>& error) override;
    void providerDidUpdateAvailability(KLVWalkthroughDeviceProviderProtocol& provider) override;
    // Carousel.
    void carouselDidSelectDevice(KLVDeviceCarousel& carousel,
                                 const KLVWalkthroughDeviceProviderDevice::Ptr& device) override;
    platform::ui::Image::Ptr
    carouselImageForDevice(KLVDeviceCarousel& carousel,
                           const KLVWalkthroughDeviceProviderDevice::Ptr& device,
                           bool front) override;
    // Support alert.
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, long index) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // An object cannot hand out a shared_ptr to itself while its constructor runs, so the steps
    // that need one, such as becoming a delegate, belong in walkthroughForProvider after
    // construction.
    explicit KLVWalkthroughVC(std::shared_ptr<KLVWalkthroughProviderProtocol> provider);
    std::shared_ptr<KLVWalkthroughVC> self();
    std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> deviceProvider() const {
        return provider_->deviceProvider();
    }
    // Returns a list by value, which the next scan report may replace. A provider may even build
    // new device objects for each call, as the mock does, so code that indexes or compares devices
    // should take the list once and work on that copy.
    KLVWalkthroughDevices currentDevices() const { return deviceProvider()->discoveredDevices(); }
    void scheduleScanCycle();
    void timerFiredScanningForDevices();
    void updateForCurrentState();
    void updateFromState(unsigned from, unsigned to);
    void applyConfiguration(const KLVWalkthroughStateConfiguration& configuration);
    void applyBarButtons(const KLVWalkthroughStateConfiguration& configuration);
    void applyStyles();
    void insertPulsatingViewIfNeeded();
    void insertDeviceCarouselIfNeeded();
    void updatePulsatingLayoutMargins();
    double topMargin() const;
    void layoutButtons(double top, double width);

    std::shared_ptr<platform::ui::View> imageContainer_;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::Label> labelUserMessage_;
    std::shared_ptr<KLVButton> buttonPrimary_;
    std::shared_ptr<KLVButton> buttonSecondary_;
    bool buttonsShareRow_ = false;
    // Weak, so that removing the view from the hierarchy is enough to free it; the same goes for
    // the carousel and the alert below.
    std::weak_ptr<KLVWalkthroughPulsatingView> currentPulsatingView_;
    std::weak_ptr<KLVDeviceCarousel> currentDeviceCarousel_;
    std::weak_ptr<platform::ui::AlertView> currentAlertView_;
    unsigned previousState_ = KLVWalkthroughStateInitial;
    unsigned state_ = KLVWalkthroughStateInitial;
    unsigned long scanCount_ = 0;
    unsigned long errorCount_ = 0;
    // Empty at first, as no scan cycle has been scheduled yet.
    std::optional<platform::TimerId> scanningTimer_;
    // Weak, because the device can disappear with the list it came from; lock it and check for
    // null before comparing.
    std::weak_ptr<KLVWalkthroughDeviceProviderDevice> lastConnectingDevice_;
    // Must not be null: deviceProvider() and imageViewWidth() dereference it unchecked.
    std::shared_ptr<KLVWalkthroughProviderProtocol> provider_;
    // Weak, so a delegate that owns this screen does not form an ownership cycle with it.
    std::weak_ptr<KLVWalkthroughVCDelegate> delegate_;
    KLVWalkthroughStateConfiguration::Ptr appliedConfiguration_;
    // Reports of the device provider count only while the screen is shown.
    bool onScreen_ = false;
};

} // namespace payment
