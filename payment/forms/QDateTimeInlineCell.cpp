/*
 * Keeps a day picker inside a table cell and forwards its changes to a replaceable handler.
 * Showing the picker flips its hidden flag and asks for layout, and layoutSubviews then places it
 * under the title line.
 */
#include "payment/forms/QDateTimeInlineCell.h"

#include "platform/ui/Label.h"

namespace payment {

namespace ui = platform::ui;

QDateTimeInlineCell::QDateTimeInlineCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Value1, reuseIdentifier),
      picker_(ui::make<ui::DatePicker>()) {
    picker_->setHidden(true);
    // The action looks up onDateChange_ at each turn, so setOnDateChange can swap the handler
    // without adding another action.
    picker_->addAction(ui::ControlEvent::ValueChanged, [this](ui::Control&) {
        if (onDateChange_)
            onDateChange_(picker_->date());
    });
    contentView().addSubview(picker_);
}

void QDateTimeInlineCell::setPickerShown(bool shown) {
    picker_->setHidden(!shown);
    setNeedsLayout();
}

void QDateTimeInlineCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!isPickerShown())
        return;
    // The base layout has already run: the labels keep its x and width, while y and height become
    // 0 and 44.
    for (ui::Label* label : {textLabel(), detailTextLabel()}) {
        ui::Rect f = label->frame();
        label->setFrame({f.x(), 0, f.width(), lineHeight});
    }
    ui::Rect content = contentView().bounds();
    picker_->setFrame({0, lineHeight, content.width(), content.height() - lineHeight});
}

} // namespace payment
