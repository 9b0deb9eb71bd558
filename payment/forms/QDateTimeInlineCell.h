#pragma once

#include "platform/ui/DatePicker.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace payment {

// The inline date element's row: title and chosen day on one line and, while the element is
// open, the day picker below them inside the same row.
class QDateTimeInlineCell : public platform::ui::TableViewCell {
public:
    static constexpr double lineHeight = 44;
    static constexpr double openHeight = lineHeight + platform::ui::DatePicker::preferredHeight;

    explicit QDateTimeInlineCell(const std::string& reuseIdentifier);

    platform::ui::DatePicker& picker() { return *picker_; }
    bool isPickerShown() const { return !picker_->isHidden(); }
    void setPickerShown(bool shown);
    // What a turn of the picker calls (the element showing in this cell now).
    void setOnDateChange(std::function<void(platform::ui::DatePicker::Day)> handler) {
        onDateChange_ = std::move(handler);
    }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::DatePicker> picker_;
    std::function<void(platform::ui::DatePicker::Day)> onDateChange_;
};

} // namespace payment
