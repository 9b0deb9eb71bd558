/*
 * Builds the table row that holds an owner form's add button and registers the factory that makes
 * such rows. The factory stores the screen and the action names in the element; when the table
 * asks for a cell, the element copies its current state into the button. A tap then goes from the
 * button to the controller, which finds the handler by name. Changes to the element show only once
 * its cell is fetched again.
 */
#include "payment/dialogs/QPECOwnerControlsElement.h"

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/forms/KLVFormElementPlugins.h"
#include "payment/forms/QDialogController.h"
#include "payment/model/KLVJSSignupOwnerScreen.h"

namespace payment {

namespace ui = platform::ui;

namespace {

// Keeps its button over the content, 20 points in from the sides and 4 from top and bottom.
class OwnerControlsCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    void layoutSubviews() override {
        ui::TableViewCell::layoutSubviews();
        if (auto* button = contentView().viewWithTag(QPECOwnerControlsElement::kButtonTag)) {
            ui::Rect b = contentView().bounds();
            // Content of 320 by 44 gives a button of 280 by 36. Below 40 wide or 8 high, the clamp
            // keeps the size at zero instead of negative.
            button->setFrame({20, 4, std::max(0.0, b.width() - 40), std::max(0.0, b.height() - 8)});
        }
    }
};

} // namespace

std::shared_ptr<ui::TableViewCell>
QPECOwnerControlsElement::getCellForTableView(ui::TableView& table, QDialogController* controller) {
    auto cell = table.dequeueReusableCell(reuseIdentifier());
    if (!cell) {
        cell = ui::make<OwnerControlsCell>(ui::TableViewCellStyle::Default, reuseIdentifier());
        auto button = KLVButton::buttonWithStyle(1);
        button->titleLabel().setFont(KelvoFont::kelvoBoldFontOfSize(15));
        button->setTag(kButtonTag);
        cell->contentView().addSubview(button);
    }
    auto* button = dynamic_cast<ui::Button*>(cell->contentView().viewWithTag(kButtonTag));
    if (button) {
        button->setEnabled(addEnabled_);
        auto screen = ownerScreen();
        button->setTitle(screen ? screen->titleAddButton() : std::nullopt);
        // A reused cell's button still carries the action of its earlier use; without this, one
        // tap would run both.
        button->removeAllActions();
        std::weak_ptr<ui::ViewController> weakController =
            controller ? controller->weak_from_this() : std::weak_ptr<ui::ViewController>();
        // The button can outlive the form, so it holds the controller and the element weakly and a
        // late tap does nothing.
        std::weak_ptr<QElement> weakSelf = weak_from_this();
        auto action = addAction_;
        button->addAction(ui::ControlEvent::TouchUpInside, [=](ui::Control&) {
            auto target = std::dynamic_pointer_cast<QDialogController>(weakController.lock());
            auto element = weakSelf.lock();
            if (target && element && action) {
                target->performAction(*action, *element);
            }
        });
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setUserInteractionEnabled(enabled());
    cell->setNeedsLayout();
    return cell;
}

void QPECOwnerControlsElement::install() {
    KLVFormElementPlugins::shared().ownerControlsElement =
        [](const std::shared_ptr<KLVJSSignupOwnerScreen>& screen) -> QElement::Ptr {
        // The button stays disabled until `setAddEnabled(true)` is called, as `addEnabled_` starts
        // out false.
        auto controls = std::make_shared<QPECOwnerControlsElement>();
        controls->setOwnerScreen(screen);
        controls->setAddAction(std::string("handleAddButton"));
        controls->setDeleteAction(std::string("handleDeleteButton"));
        return controls;
    };
}

} // namespace payment
