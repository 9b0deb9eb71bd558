#pragma once

#include "platform/ui/AlertBackdrop.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, long) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, long) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, long) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// The tagged, delegate-driven alert: the cancel button (if any) has index 0, the other buttons
// follow in order. A pressed button tells the delegate "clicked", then "will dismiss", and
// "did dismiss" once the alert has faded out (0.2 s on the main queue's clock).
class AlertView : public AlertBackdrop {
public:
    using Ptr = std::shared_ptr<AlertView>;

    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles);
    static Ptr create(std::string title, std::string message,
                      std::weak_ptr<AlertViewDelegate> delegate,
                      std::optional<std::string> cancelButtonTitle,
                      std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return panel().title(); }
    void setTitle(std::string t) { panel().setTitle(std::move(t)); }
    const std::string& message() const { return panel().message(); }
    void setMessage(std::string m) { panel().setMessage(std::move(m)); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    // -1 when the alert has no cancel button.
    long cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    long firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The input fields of the text styles; null when there is no such field.
    TextField* textField(long index) const;

    // Puts the alert on the key window, after the alert shown now (if any) has gone.
    void show();
    void dismissWithClickedButton(long index, bool animated = true);
    // Does what a tap on the button does.
    void pressButton(long index);

    // Escape presses the cancel button, if there is one.
    bool pressKey(Key key) override;

    bool isVisible() const;
    bool isDismissing() const { return dismissing_; }
    // The window calls this when the alert comes on screen.
    void didAppear();
    // The window calls this as it closes: an alert still fading out must not report back to it.
    void windowDidClose() { window_ = nullptr; }

private:
    void rebuildButtons();
    // Return in the last text field presses the first other button, as the OK of a form.
    void returnPressesFirstOther();

    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> titles_;
    bool hasCancel_ = false;
    AlertViewStyle style_ = AlertViewStyle::Default;
    bool shown_ = false;
    bool dismissing_ = false;
    Window* window_ = nullptr;
};

} // namespace platform::ui
