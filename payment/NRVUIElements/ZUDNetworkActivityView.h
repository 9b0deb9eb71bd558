#pragma once

#include "platform/ui/InteractionBlock.h"
#include "platform/ui/View.h"

#include <memory>

namespace payment {

// The modal waiting overlay: a dark rounded square with a spinner, centred over a window or a
// view while a back-end call runs. While it is up, touches outside it are blocked (the whole
// app for a window, the view alone otherwise). Dismissed with an outcome, the spinner can flip
// over to a success or failure mark for a moment before the overlay fades away.
class ZUDNetworkActivityView : public platform::ui::View {
public:
    static constexpr int kSpinnerTag = 1234;
    static constexpr int kResultImageTag = 1235;
    // Bits of dismissWithSuccess's mask: which outcomes show their mark.
    static constexpr unsigned kShowSuccessImage = 1;
    static constexpr unsigned kShowFailureImage = 2;

    ZUDNetworkActivityView();
    explicit ZUDNetworkActivityView(const platform::ui::Rect& frame);
    ~ZUDNetworkActivityView() override;

    // The app's main window.
    static platform::ui::View::Ptr defaultPresentingView();

    void show();
    // Shows the overlay centred in `view`; a null view does nothing.
    void showInView(const platform::ui::View::Ptr& view);
    void dismiss();
    void dismissWithSuccess(bool success,
                            unsigned indicatorMask = kShowSuccessImage | kShowFailureImage);
    // Blocks (false) or unblocks (true) touches outside the overlay; a repeated call changes
    // nothing.
    void setOutsideUserInteractionEnabled(bool enabled);

    platform::ui::View::Ptr presentingView() const { return presentingView_.lock(); }
    bool didDisableOutsideUserInteractionOnWindow() const { return block_.isHeld(); }

private:
    void setupView();
    void makeSpinner();
    platform::ui::View::Ptr resultImageView(bool success) const;

    std::weak_ptr<platform::ui::View> presentingView_;
    std::weak_ptr<platform::ui::View> blockedView_;
    platform::ui::InteractionBlock block_;
};

} // namespace payment
