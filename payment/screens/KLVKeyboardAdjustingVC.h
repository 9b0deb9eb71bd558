#pragma once

#include "payment/screens/KLVViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <vector>

namespace payment {

// The keyboard notifications are the window's (platform/ui/Keyboard.h): the keyboard's end frame
// (a platform::ui::Rect in window coordinates) is in the user info under
// keyboardFrameEndUserInfoKey.
using platform::ui::keyboardDidShowNotification;
using platform::ui::keyboardFrameEndUserInfoKey;
using platform::ui::keyboardWillHideNotification;
using platform::ui::keyboardWillShowNotification;

// A form screen that keeps its focused view above the keyboard: the scroll view's bottom inset
// grows by the covered height and the view scrolls into sight; the hide restores what was
// captured before the first adjustment. A phone adjusts when the keyboard will show, a pad once
// it did show.
class KLVKeyboardAdjustingVC : public KLVViewController {
public:
    ~KLVKeyboardAdjustingVC() override;

    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    void setScrollView(std::weak_ptr<platform::ui::ScrollView> view) {
        scrollView_ = std::move(view);
    }
    // The view to keep visible; none in the base.
    virtual platform::ui::View* viewToFocus() { return nullptr; }
    double spacingOfViewToFocusAndKeyboard() const;
    platform::ui::Size contentSizeForScrollView();
    bool adjustedKeyboardIsVisible() const { return adjusted_; }
    platform::ui::EdgeInsets initialContentInset() const { return initialInset_; }
    platform::ui::Point initialContentOffset() const { return initialOffset_; }

    void viewDidLoad() override;
    void startListeningForKeyboardNotifications();
    void stopListeningForKeyboardNotifications();
    void setupInitialOffsetAndInset();
    void resetInitialInsetAndOffset();
    void animateKeyboardForNotification(const platform::Notification& notification);

private:
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardDidShow(const platform::Notification& notification);
    void keyboardWillHide();

    std::weak_ptr<platform::ui::ScrollView> scrollView_;
    platform::ui::EdgeInsets initialInset_;
    platform::ui::Point initialOffset_;
    bool adjusted_ = false;
    std::vector<platform::NotificationCenter::ObserverId> observers_;
};

} // namespace payment
