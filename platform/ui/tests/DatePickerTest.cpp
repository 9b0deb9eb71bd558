/*
 * Checks that a date picker keeps its date valid, whether the date is set by code or chosen by
 * turning a column. A day is first fitted to its month and then held between the minimum and
 * maximum dates. The steps build on each other, each starting from the date the last one left.
 */
#include "platform/ui/DatePicker.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using namespace std::chrono;

TEST(DatePicker, SetDaysAreMovedIntoTheMonthAndTheBounds) {
    auto picker = make<DatePicker>();
    int changes = 0;
    picker->addAction(ControlEvent::ValueChanged, [&](Control&) { ++changes; });
    struct Case {
        const char* what;
        DatePicker::Day set;
        DatePicker::Day shown;
    };
    const Case cases[] = {
        {"a day past the month's end", 2023y / February / 30, 2023y / February / 28},
        {"a leap year's February", 2024y / February / 31, 2024y / February / 29},
        {"an ordinary day", 2024y / July / 4, 2024y / July / 4},
    };
    for (const Case& c : cases) {
        picker->setDate(c.set);
        EXPECT_EQ(picker->date(), c.shown) << c.what;
        // The day column ends at the last day of the month shown, 28 for February 2023 and 29 for
        // February 2024.
        EXPECT_EQ(picker->dayColumn().items().back(),
                  std::to_string(static_cast<unsigned>(
                      year_month_day_last{c.shown.year(), month_day_last{c.shown.month()}}.day())))
            << c.what;
    }

    // The last case left 4 July 2024, which the new minimum moves forward to 10 August.
    picker->setMinimumDate(2024y / August / 10);
    EXPECT_EQ(picker->date(), 2024y / August / 10);
    EXPECT_EQ(picker->yearColumn().items().front(), "2024");
    picker->setMaximumDate(2025y / January / 5);
    EXPECT_EQ(picker->yearColumn().items().back(), "2025");
    picker->setDate(2026y / March / 1);
    EXPECT_EQ(picker->date(), 2025y / January / 5);
    EXPECT_EQ(changes, 0) << "only the person's choices are announced";

    // A year back falls before the minimum: the picker stops at it. At the first year the wheel
    // turns no further, so the scroll goes on to whatever holds the picker.
    EXPECT_TRUE(picker->yearColumn().scrollBy({0, -PickerColumn::rowHeight}));
    // One year back from 5 January 2025 would be 5 January 2024.
    EXPECT_EQ(picker->date(), 2024y / August / 10);
    EXPECT_FALSE(picker->yearColumn().scrollBy({0, -PickerColumn::rowHeight}));
    EXPECT_TRUE(picker->monthColumn().scrollBy({0, PickerColumn::rowHeight}));
    EXPECT_EQ(picker->date(), 2024y / September / 10);
    // The year and month turns count; the refused scroll between them announces nothing.
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace platform::ui
