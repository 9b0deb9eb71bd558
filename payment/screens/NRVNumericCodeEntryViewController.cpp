/*
 * Collects a code of fixed length through an invisible text field and mirrors its length in a row
 * of boxes. Each edit is first vetted by textFieldShouldChangeCharactersInRange; once accepted,
 * textFieldDidChangeValue updates the boxes and reports a full code to the delegate. The text
 * field is the only store of the digits, so the boxes are always recomputed from it. The views
 * come from loadView, and the text setters can also be called before that.
 */
#include "payment/screens/NRVNumericCodeEntryViewController.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/NRVUIElements/NRVWobble.h"
#include "payment/screens/KLVViewController.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TapGesture.h"

namespace payment {

using platform::ui::TextField;

namespace {

constexpr double boxSide = 44;
constexpr double boxGap = 12;
constexpr double margin = 20;

} // namespace

// Passes the field's questions on to the screen through a plain reference, so it must not be used
// after the screen has gone.
class NRVNumericCodeEntryViewController::FieldDelegate final
    : public platform::ui::TextFieldDelegate {
public:
    explicit FieldDelegate(NRVNumericCodeEntryViewController& screen) : screen_(screen) {}
    bool textFieldShouldReturn(TextField& field) override {
        return screen_.textFieldShouldReturn(field);
    }
    bool textFieldShouldChangeCharactersInRange(TextField& field, platform::ui::TextRange range,
                                                const std::string& replacement) override {
        return screen_.textFieldShouldChangeCharactersInRange(field, range, replacement);
    }

private:
    NRVNumericCodeEntryViewController& screen_;
};

void NRVNumericCodeEntryViewController::loadView() {
    ViewController::loadView();
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
    container_ = std::make_shared<platform::ui::View>();
    // One point square and transparent, the field stays in the view tree to take the keys while
    // the boxes show its state.
    field_ = std::make_shared<TextField>(platform::ui::Rect{{0, 0}, {1, 1}});
    field_->setAlpha(0);
    field_->setDelegate(fieldDelegate_);
    title_ = std::make_shared<platform::ui::Label>();
    title_->setTextAlignment(platform::ui::TextAlignment::Center);
    hint_ = std::make_shared<platform::ui::Label>();
    hint_->setTextAlignment(platform::ui::TextAlignment::Center);
    hint_->setNumberOfLines(0);
    boxes_ = std::make_shared<platform::ui::View>();
    // Tags start at 1 because 0 is the tag of an untagged view; updateCodeFields finds the boxes
    // by these numbers. Each box begins 56 after the one before, so tag 3 sits at 112.
    for (int tag = 1; tag <= int(codeLength); ++tag) {
        auto box = std::make_shared<platform::ui::ImageView>(kelvoSharedImageNamed("code-box"));
        box->setHighlightedImage(kelvoSharedImageNamed("code-box-filled"));
        box->setTag(tag);
        box->setFrame({{(tag - 1) * (boxSide + boxGap), 0}, {boxSide, boxSide}});
        boxes_->addSubview(box);
    }
    for (const auto& v :
         std::initializer_list<platform::ui::View::Ptr>{field_, title_, boxes_, hint_}) {
        container_->addSubview(v);
    }
    view().addSubview(container_);
}

void NRVNumericCodeEntryViewController::viewDidLoad() {
    // Replaces any set assigned earlier, so a different one has to be assigned after the view has
    // loaded.
    allowed_ = "0123456789";
    field_->setEnabled(enabled_);
    field_->addAction(platform::ui::ControlEvent::EditingChanged,
                      [this](platform::ui::Control&) { textFieldDidChangeValue(*field_); });
    view().addGestureRecognizer(std::make_shared<platform::ui::TapGesture>(
        [this](platform::ui::GestureRecognizer&) { presentKeyboardIfNeeded(); }));
    navigationItem().setLeftBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
        platform::ui::SystemItem::Cancel, [this](auto&) { cancel(); }));
    // Shows texts that were assigned before the labels existed.
    hint_->setText(hintText_);
    title_->setText(titleText_);
}

void NRVNumericCodeEntryViewController::viewDidLayoutSubviews() {
    double top = topLayoutInset_NRV(*this) + (KLVIsPad() ? 60 : 0);
    auto size = view().bounds().size;
    container_->setFrame({{0, top}, {size.width, size.height - top}});
    double width = size.width - 2 * margin;
    title_->setFrame({{margin, margin}, {width, 30}});
    // Four boxes and three gaps make 4 * 44 + 3 * 12 = 212, so in a window 320 wide the row starts
    // at 54.
    double boxesWidth = codeLength * boxSide + (codeLength - 1) * boxGap;
    boxes_->setFrame({{(size.width - boxesWidth) / 2, 70}, {boxesWidth, boxSide}});
    hint_->setFrame({{margin, 130}, {width, 80}});
}

void NRVNumericCodeEntryViewController::viewDidAppear(bool) {
    std::weak_ptr<bool> alive = alive_;
    // Focus is taken in a later turn of the main queue, by which time the screen may have been
    // destroyed.
    platform::mainQueue().async([this, alive] {
        if (!alive.expired()) {
            field_->becomeFirstResponder();
        }
    });
}

// Needs the views from loadView. Disabling puts the keyboard away and dims the boxes but keeps the
// digits entered so far.
void NRVNumericCodeEntryViewController::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    field_->setEnabled(enabled);
    if (!enabled) {
        field_->resignFirstResponder();
    }
    boxes_->setAlpha(enabled ? 1.0 : 0.1);
}

// The text is emptied at once in both cases; only the change of the boxes is faded.
void NRVNumericCodeEntryViewController::resetAnimated(bool animated) {
    field_->setText("");
    if (!animated) {
        updateCodeFields();
        return;
    }
    platform::ui::View::transition(*boxes_, platform::milliseconds(500),
                                   platform::ui::Transition::CrossDissolve,
                                   [this] { updateCodeFields(); });
}

// The delegate hears of it before the dismissal starts, and the screen closes even without a
// delegate.
void NRVNumericCodeEntryViewController::cancel() {
    if (auto d = delegate()) {
        d->numericCodeEntryViewControllerDidCancel(*this);
    }
    dismiss(true);
}

void NRVNumericCodeEntryViewController::setHintText(std::string text) {
    hintText_ = std::move(text);
    if (hint_) {
        hint_->setText(hintText_);
    }
}

void NRVNumericCodeEntryViewController::setTitleLabelText(std::string text) {
    titleText_ = std::move(text);
    if (title_) {
        title_->setText(titleText_);
    }
}

void NRVNumericCodeEntryViewController::presentKeyboardIfNeeded() {
    // Giving up the focus first makes the field take it afresh, even if it already had it.
    field_->resignFirstResponder();
    field_->becomeFirstResponder();
}

void NRVNumericCodeEntryViewController::reportCode() {
    if (auto d = delegate()) {
        d->numericCodeEntryViewControllerUserCompletedEntryOfCode(*this, field_->text());
    }
}

bool NRVNumericCodeEntryViewController::textFieldShouldReturn(TextField& field) {
    if (&field != field_.get()) {
        return true;
    }
    // Return sends a complete code once more, for instance after a first attempt failed; a shorter
    // one is ignored.
    if (field_->text().size() == codeLength) {
        reportCode();
    }
    return false;
}

bool NRVNumericCodeEntryViewController::textFieldShouldChangeCharactersInRange(
    TextField& field, platform::ui::TextRange range, const std::string& replacement) {
    if (&field != field_.get()) {
        return true;
    }
    // Comes before the test for deletion, so a disabled screen refuses that too.
    if (!enabled_) {
        triggerWobbleAnimation();
        return false;
    }
    if (replacement.empty()) {
        return true;
    }
    // The field holds digits only, so its length in characters is its length in bytes; the
    // result is checked, not the present length, so that pasted text cannot pass four digits.
    size_t kept = field_->text().size() - std::min(range.length, field_->text().size());
    // With "123" in the field, pasting "45" over one selected digit keeps 2 and gives 4, which
    // passes; pasting it without a selection gives 5 and is refused. One character outside the set
    // refuses the whole paste.
    bool allowed = replacement.find_first_not_of(allowed_) == std::string::npos;
    if (allowed && kept + replacement.size() <= codeLength) {
        return true;
    }
    triggerWobbleAnimation();
    return false;
}

void NRVNumericCodeEntryViewController::triggerWobbleAnimation() {
    wobble(*boxes_);
}

void NRVNumericCodeEntryViewController::textFieldDidChangeValue(TextField& field) {
    if (&field != field_.get()) {
        return;
    }
    // The boxes are updated first, so the last one is already filled when the delegate receives
    // the code. The final digit reports it without Return.
    updateCodeFields();
    if (field_->text().size() == codeLength) {
        reportCode();
    }
}

void NRVNumericCodeEntryViewController::updateCodeFields() {
    size_t length = field_->text().size();
    auto count = boxes_->subviews().size();
    for (size_t i = 0; i < count; ++i) {
        auto* box =
            dynamic_cast<platform::ui::ImageView*>(boxes_->viewWithTag(static_cast<int>(i + 1)));
        if (box) {
            // With two digits entered, boxes 1 and 2 are lit and the others cleared, so the same
            // loop serves typing, deleting and resetting.
            box->setHighlighted(i < length);
        }
    }
}

} // namespace payment
