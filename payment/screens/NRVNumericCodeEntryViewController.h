/*
 * Declares a code entry screen and the delegate interface through which it reports a cancelled or
 * completed entry. The screen keeps its settings beside the views that show them, so texts can be
 * set before the views exist, while the view accessors need loadView to have run.
 */
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace payment {

// Needed because the delegate interface below names the screen before it is defined.
class NRVNumericCodeEntryViewController;

// A cancel is followed by the screen dismissing itself, whereas a completed code leaves it open
// for the receiver to reset, disable or close. The same code can arrive again if Return is
// pressed.
class NRVNumericCodeEntryViewControllerDelegate {
public:
    virtual ~NRVNumericCodeEntryViewControllerDelegate() = default;
    virtual void numericCodeEntryViewControllerDidCancel(NRVNumericCodeEntryViewController&) = 0;
    virtual void
    numericCodeEntryViewControllerUserCompletedEntryOfCode(NRVNumericCodeEntryViewController&,
                                                           const std::string& code) = 0;
};

// A four-digit code entry: the digits go into a hidden field that takes the keys, four boxes
// show how many are in, and a refused key shakes the boxes. A complete code goes to the
// delegate.
class NRVNumericCodeEntryViewController : public platform::ui::ViewController {
public:
    // Sets the number of boxes, the width of their row, the input limit and the length at which a
    // code is reported, so these stay in step.
    static constexpr size_t codeLength = 4;
    static constexpr const char* defaultXIBName() { return "NRVNumericCodeEntryViewController"; }

    void setDelegate(std::weak_ptr<NRVNumericCodeEntryViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<NRVNumericCodeEntryViewControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::string& allowedCharacterSet() const { return allowed_; }
    // Input is compared byte by byte, so the set should hold single-byte characters only.
    void setAllowedCharacterSet(std::string characters) { allowed_ = std::move(characters); }
    const std::string& hintText() const { return hintText_; }
    void setHintText(std::string text);
    const std::string& titleLabelText() const { return titleText_; }
    void setTitleLabelText(std::string text);

    // These accessors dereference pointers that loadView fills, so they must not be called
    // earlier.
    platform::ui::View& containerView() { return *container_; }
    platform::ui::TextField& hiddenTextField() { return *field_; }
    platform::ui::Label& hintLabel() { return *hint_; }
    platform::ui::Label& titleLabel() { return *title_; }
    platform::ui::View& codeFieldsContainerView() { return *boxes_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void resetAnimated(bool animated);
    void cancel();
    void presentKeyboardIfNeeded();
    bool textFieldShouldReturn(platform::ui::TextField& field);
    bool textFieldShouldChangeCharactersInRange(platform::ui::TextField& field,
                                                platform::ui::TextRange range,
                                                const std::string& replacement);
    void triggerWobbleAnimation();
    void textFieldDidChangeValue(platform::ui::TextField& field);
    void updateCodeFields();

private:
    class FieldDelegate;
    void reportCode();

    // Held weakly, so someone else must keep the delegate alive; once it has gone, reports are
    // dropped.
    std::weak_ptr<NRVNumericCodeEntryViewControllerDelegate> delegate_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    bool enabled_ = true;
    std::string allowed_;
    std::string hintText_;
    std::string titleText_;
    std::shared_ptr<platform::ui::View> container_;
    std::shared_ptr<platform::ui::TextField> field_;
    std::shared_ptr<platform::ui::Label> hint_;
    std::shared_ptr<platform::ui::Label> title_;
    std::shared_ptr<platform::ui::View> boxes_;
    // Expires with the screen, which lets the queued focus request in viewDidAppear notice that it
    // came too late.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace payment
