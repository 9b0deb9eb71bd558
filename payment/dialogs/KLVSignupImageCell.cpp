/*
 * Fills a table cell with a picture view for each field of an image element and a button for each
 * of its button records, then places them by hand. Preparing the cell discards the views of the
 * element before and asks for a layout; the layout picks one of two arrangements by the number of
 * pictures. A press travels from the button through a weak reference to the dialog controller,
 * wrapped as a form button.
 */
#include "payment/dialogs/KLVSignupImageCell.h"

#include "payment/dialogs/KLVDialogController.h"
#include "payment/dialogs/KLVSignupImageElement.h"
#include "payment/forms/QButtonElement.h"

#include "platform/foundation/Log.h"
#include "platform/ui/MainScreen.h"

#include <algorithm>

namespace payment {

namespace ui = platform::ui;

KLVSignupImageCell::KLVSignupImageCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void KLVSignupImageCell::prepareForElement(const KLVSignupImageElement& element, ui::TableView*,
                                           QDialogController* controller) {
    // Preparing may happen again without a reuse in between, so the old views go first; otherwise
    // they would pile up under the new ones.
    removeViews();
    loggedLeftOut_ = false;
    int tag = 1;
    for (const auto& field : element.fields()) {
        auto view = ui::make<KLVSignupImageView>();
        // A null field still gets a view, with empty texts, so later pictures keep their
        // positions. A null button record is skipped below and uses up no tag.
        view->setImageURL(field ? field->defaultValue().value_or("") : "");
        view->setTitle(field ? field->title().value_or("") : "");
        view->setTag(tag++);
        view->setInfoURL(field ? field->infoUrl().value_or("") : "");
        contentView().addSubview(view);
        imageViews_.push_back(view);
    }
    // Weak, so that a button's action does not keep the controller alive through its own views.
    std::weak_ptr<ui::ViewController> weakController =
        controller ? controller->shared_from_this() : nullptr;
    tag = 1;
    for (const auto& record : element.buttons()) {
        if (!record) {
            continue;
        }
        auto button =
            KLVButton::buttonWithStyle(record->primary() ? KLVButtonStyle(1) : KLVButtonStyle(2));
        button->titleLabel().setFont(ui::Font::bold(15));
        button->setTitle(record->name().value_or(""), ui::ControlState::Normal);
        button->setTag(tag++);
        button->addAction(ui::ControlEvent::TouchUpInside, [weakController, record](ui::Control&) {
            // A controller that is gone, or is not a KLVDialogController, makes the press do
            // nothing.
            auto dialog = std::dynamic_pointer_cast<KLVDialogController>(weakController.lock());
            if (!dialog) {
                return;
            }
            QButtonElement pressed;
            pressed.setObject(record);
            dialog->handleButton(pressed);
        });
        contentView().addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

void KLVSignupImageCell::prepareForReuse() {
    removeViews();
}

void KLVSignupImageCell::removeViews() {
    for (const auto& view : imageViews_) {
        view->removeFromSuperview();
    }
    for (const auto& button : buttons_) {
        button->removeFromSuperview();
    }
    imageViews_.clear();
    buttons_.clear();
}

void KLVSignupImageCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    bool pad = ui::mainScreen().idiom == ui::Idiom::Pad;
    double side = pad ? sidePad : sidePhone;
    ui::Rect content = contentView().bounds();
    if (imageViews_.size() == 1) {
        layOutOne(content, side);
    } else if (imageViews_.size() >= 2) {
        layOutTwo(content, side, pad);
    }
    // One picture has room for one button, two or more pictures for two. One picture with two
    // buttons gives 1 here, so a button is left out and the log line is written.
    size_t placed = imageViews_.size() == 1 ? std::min<size_t>(1, buttons_.size())
                                            : std::min<size_t>(2, buttons_.size());
    if (!loggedLeftOut_ && (imageViews_.size() > 2 || buttons_.size() > placed)) {
        // Layout can run many times for one element; the flag keeps it to one line until
        // prepareForElement resets it.
        loggedLeftOut_ = true;
        platform::log("KLVSignupImageCell: " + std::to_string(imageViews_.size()) +
                      " pictures and " + std::to_string(buttons_.size()) +
                      " buttons; only the first two pictures and the buttons under them are "
                      "shown");
    }
}

void KLVSignupImageCell::layOutOne(const ui::Rect& content, double side) {
    double width = content.width();
    imageViews_[0]->setFrame({(width - side) / 2, 10, side, side});
    if (!buttons_.empty()) {
        // With several buttons the last one gets the only place. For a width of 320 and a side of
        // 140, the picture starts at x 90 and the button at y 160, 300 wide.
        buttons_.back()->setFrame({10, 10 + side + 10, width - 20, buttonHeight});
    }
}

void KLVSignupImageCell::layOutTwo(const ui::Rect& content, double side, bool pad) {
    double inset = pad ? 20 : 10;
    ui::Rect inner{content.x() + inset, content.y() + inset, content.width() - 2 * inset,
                   content.height() - 2 * inset};
    // Taking 10 off each half leaves at least 20 between the pictures. On a phone 320 wide, inner
    // is 300, t is 140 and the gap 20; at 300 wide, t shrinks to 130 and the gap is still 20.
    double t = std::min(side, inner.width() / 2 - 10);
    double gap = inner.width() - 2 * t;
    imageViews_[0]->setFrame({inner.x(), inner.y(), t, t});
    imageViews_[1]->setFrame({inner.x() + t + gap, inner.y(), t, t});
    // Measured up from the bottom edge, so the buttons stay in line there however small the
    // pictures get.
    double buttonY = inner.y() + inner.height() - buttonHeight;
    for (size_t i = 0; i < 2 && i < buttons_.size(); ++i) {
        // Takes x from the picture's frame, so the pictures must be placed first.
        buttons_[i]->setFrame({imageViews_[i]->frame().x(), buttonY, t, buttonHeight});
    }
}

} // namespace payment
