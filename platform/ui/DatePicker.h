#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/PickerColumn.h"

#include <chrono>
#include <memory>
#include <optional>

namespace platform::ui {

// Picks a calendar day on three turning columns (day, month, year). A day that falls outside
// the month (31 February) or outside the minimum and maximum days is moved to the nearest day
// allowed, whether the person chose it or the program set it. Each change the person makes
// sends ValueChanged.
class DatePicker : public Control {
public:
    using Day = std::chrono::year_month_day;
    static constexpr double preferredHeight = 216;

    DatePicker();

    Day date() const { return date_; }
    void setDate(Day day);
    const std::optional<Day>& minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<Day> day);
    const std::optional<Day>& maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<Day> day);

    PickerColumn& dayColumn() { return *columns_[0]; }
    PickerColumn& monthColumn() { return *columns_[1]; }
    PickerColumn& yearColumn() { return *columns_[2]; }

    void layoutSubviews() override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    Size sizeThatFits(Size available) const override;

private:
    int firstYear() const;
    Day allowed(Day day) const;
    void showDate();
    void columnChosen();

    Day date_;
    std::optional<Day> minimum_;
    std::optional<Day> maximum_;
    std::shared_ptr<PickerColumn> columns_[3];
};

} // namespace platform::ui
