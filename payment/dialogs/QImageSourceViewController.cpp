/*
 * Builds a column of buttons, one for each picture source, and passes the source of a pressed one
 * to the callback given at construction. contentSize() follows from the number of choices, so it
 * can size a popover before loadView() has run. The buttons exist from loadView() on, in the order
 * of choices_.
 */
#include "payment/dialogs/QImageSourceViewController.h"

#include "payment/NRVUIElements/KLVColorStyle.h"

namespace payment {

namespace ui = platform::ui;

QImageSourceViewController::QImageSourceViewController(std::vector<Choice> choices,
                                                       std::function<void(Source)> chosen)
    : choices_(std::move(choices)), chosen_(std::move(chosen)) {}

ui::Size QImageSourceViewController::contentSize() const {
    // Two choices give 260 by 88.
    return {kWidth, kRowHeight * static_cast<double>(choices_.size())};
}

void QImageSourceViewController::loadView() {
    auto root = ui::make<ui::View>(ui::Rect{{0, 0}, contentSize()});
    root->setBackgroundColor(ui::Color::whiteColor());
    double y = 0;
    for (const auto& choice : choices_) {
        if (y > 0) {
            // The line between the first two rows runs from 43.5 to 44, over the foot of the upper
            // button. It is added after that button, which would otherwise cover it.
            auto separator = ui::make<ui::View>(ui::Rect{0, y - 0.5, kWidth, 0.5});
            separator->setBackgroundColor(ui::Color::white(0.8));
            root->addSubview(separator);
        }
        auto button = ui::make<ui::Button>();
        button->setFrame({0, y, kWidth, kRowHeight});
        button->setTitle(choice.title);
        button->setTitleColor(tintColor());
        button->setTitleColor(ui::Color::white(0.6), ui::ControlState::Disabled);
        button->addAction(ui::ControlEvent::TouchUpInside,
                          [this, source = choice.source](ui::Control&) {
                              if (chosen_) {
                                  chosen_(source);
                              }
                          });
        root->addSubview(button);
        buttons_.push_back(button);
        y += kRowHeight;
    }
    setView(root);
}

// The popover may give the rows another width than asked for.
void QImageSourceViewController::viewDidLayoutSubviews() {
    double width = view().bounds().width();
    // The separators are subviews too and are stretched along with the buttons; position and
    // height stay as loadView() set them.
    for (const auto& row : view().subviews()) {
        ui::Rect frame = row->frame();
        row->setFrame({frame.x(), frame.y(), width, frame.height()});
    }
}

ui::Button* QImageSourceViewController::buttonForSource(Source source) const {
    // Both lists share their indexes. The second bound matters before loadView(), when there are
    // choices but no buttons and the answer is null.
    for (size_t i = 0; i < choices_.size() && i < buttons_.size(); ++i) {
        if (choices_[i].source == source) {
            return buttons_[i].get();
        }
    }
    return nullptr;
}

void QImageSourceViewController::setPicking(bool picking) {
    // Before loadView() there are no buttons, so a call then changes nothing and is not
    // remembered.
    for (const auto& button : buttons_) {
        button->setEnabled(!picking);
    }
}

} // namespace payment
