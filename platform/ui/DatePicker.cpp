/*
 * Keeps one date and three columns in step. A turned column calls columnChosen, which reads a day
 * from the three indexes, limits it with allowed and has showDate write the result back. setDate
 * and the bound setters also go through allowed and showDate, but send no event.
 */
#include "platform/ui/DatePicker.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace platform::ui {

namespace {

using namespace std::chrono;

// Without bounds the year column runs over these years.
constexpr int earliestYear = 1900;
constexpr int latestYear = 2100;

const char* const monthNames[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

// The year matters for February: 29 in 2024, 28 in 2023.
unsigned lastDayOf(year y, month m) {
    return static_cast<unsigned>(year_month_day_last{y, month_day_last{m}}.day());
}

} // namespace

DatePicker::DatePicker() : date_(year{2000}, month{1}, day{1}) {
    setBackgroundColor(Color::whiteColor());
    for (auto& column : columns_) {
        column = make<PickerColumn>();
        column->setOnChoose([this](size_t) { columnChosen(); });
        addSubview(column);
    }
    // The months never change, so they are filled in once; showDate rebuilds the days and years.
    std::vector<std::string> months(std::begin(monthNames), std::end(monthNames));
    monthColumn().setItems(months);
    monthColumn().setTextAlignment(TextAlignment::Left);
    showDate();
}

Size DatePicker::sizeThatFits(Size available) const {
    return {available.width, preferredHeight};
}

void DatePicker::setDate(Day d) {
    // A day too high for its month is let through for allowed to lower; an invalid year or month,
    // or day 0, leaves the current date standing.
    bool usable = d.year().ok() && d.month().ok() && static_cast<unsigned>(d.day()) >= 1;
    date_ = allowed(usable ? d : date_);
    showDate();
}

// An invalid day clears the bound. Setting the date again applies the new bound and rebuilds the
// year column.
void DatePicker::setMinimumDate(std::optional<Day> d) {
    minimum_ = d && d->ok() ? d : std::nullopt;
    setDate(date_);
}

void DatePicker::setMaximumDate(std::optional<Day> d) {
    maximum_ = d && d->ok() ? d : std::nullopt;
    setDate(date_);
}

int DatePicker::firstYear() const {
    return minimum_ ? static_cast<int>(minimum_->year()) : earliestYear;
}

DatePicker::Day DatePicker::allowed(Day d) const {
    // The day is fitted to its month before the bounds are compared: converted as it stands, 31
    // February 2023 would count as 3 March.
    unsigned last = lastDayOf(d.year(), d.month());
    Day fitted{d.year(), d.month(), day{std::min(static_cast<unsigned>(d.day()), last)}};
    if (minimum_ && sys_days{fitted} < sys_days{*minimum_}) {
        return *minimum_;
    }
    if (maximum_ && sys_days{fitted} > sys_days{*maximum_}) {
        return *maximum_;
    }
    return fitted;
}

void DatePicker::showDate() {
    std::vector<std::string> days;
    for (unsigned d = 1; d <= lastDayOf(date_.year(), date_.month()); ++d) {
        days.push_back(std::to_string(d));
    }
    dayColumn().setItems(std::move(days));
    std::vector<std::string> years;
    int lastYear = maximum_ ? static_cast<int>(maximum_->year()) : latestYear;
    for (int y = firstYear(); y <= std::max(firstYear(), lastYear); ++y) {
        years.push_back(std::to_string(y));
    }
    yearColumn().setItems(std::move(years));
    dayColumn().setSelectedIndex(static_cast<unsigned>(date_.day()) - 1);
    monthColumn().setSelectedIndex(static_cast<unsigned>(date_.month()) - 1);
    // Row 0 is the first listed year: with a minimum in 2015, the year 2020 is row 5.
    yearColumn().setSelectedIndex(
        static_cast<size_t>(static_cast<int>(date_.year()) - firstYear()));
}

void DatePicker::columnChosen() {
    int y = firstYear() + static_cast<int>(yearColumn().selectedIndex());
    auto m = static_cast<unsigned>(monthColumn().selectedIndex()) + 1;
    // With the day column on 31, turning to February 2023 gives 28.
    unsigned d = std::min(static_cast<unsigned>(dayColumn().selectedIndex()) + 1,
                          lastDayOf(year{y}, month{m}));
    Day before = date_;
    date_ = allowed(Day{year{y}, month{m}, day{d}});
    // The columns are rewritten even when the date ends up unchanged, since a choice outside the
    // bounds must turn back.
    showDate();
    if (date_ != before) {
        sendActions(ControlEvent::ValueChanged);
    }
}

void DatePicker::layoutSubviews() {
    Rect b = bounds();
    // At 320 wide the columns get 70.4, 160 and 89.6; once the caps of 90 and 110 apply, the month
    // takes the rest.
    double dayWidth = std::min(90.0, b.width() * 0.22),
           yearWidth = std::min(110.0, b.width() * 0.28);
    double monthWidth = b.width() - dayWidth - yearWidth;
    columns_[0]->setFrame({0, 0, dayWidth, b.height()});
    columns_[1]->setFrame({dayWidth, 0, monthWidth, b.height()});
    columns_[2]->setFrame({dayWidth + monthWidth, 0, yearWidth, b.height()});
}

void DatePicker::draw(GraphicsContext& ctx, const Rect&) {
    // The middle band marks the chosen day across the three columns.
    PickerColumn::drawSelectionBand(ctx, bounds());
}

} // namespace platform::ui
