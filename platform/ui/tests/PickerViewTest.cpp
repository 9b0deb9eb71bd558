/*
 * Drives a picker through one object that is both its data source and its delegate. On reload the
 * picker asks for counts and titles and fills one column for each component; layout then places
 * the columns side by side. The source logs each selection it is told about, which separates rows
 * chosen by the program from rows reached by scrolling.
 */
#include "platform/ui/PickerView.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Two components: months and a year list that starts at `firstYear`, 100 pt per column.
struct MonthYearSource : PickerViewDataSource, PickerViewDelegate {
    size_t numberOfComponentsInPickerView(PickerView&) override { return 2; }
    size_t pickerViewNumberOfRowsInComponent(PickerView&, size_t c) override {
        return c == 0 ? 12 : 3;
    }
    std::string pickerViewTitleForRow(PickerView&, size_t row, size_t c) override {
        // Rows count from 0, so month row 0 reads "1" and year row 2 reads "2028" at first.
        return std::to_string(c == 0 ? row + 1 : firstYear + row);
    }
    double pickerViewWidthForComponent(PickerView&, size_t) override { return 100; }
    void pickerViewDidSelectRow(PickerView&, size_t row, size_t c) override {
        // Stored as component, then row, the reverse of the callback's order.
        chosen.emplace_back(c, row);
    }
    size_t firstYear = 2026;
    std::vector<std::pair<size_t, size_t>> chosen;
};

TEST(PickerView, AsksItsSourceAgainOnReloadAndTellsOnlyThePersonsChoices) {
    auto source = std::make_shared<MonthYearSource>();
    auto picker = make<PickerView>();
    picker->setDataSource(source);
    picker->setDelegate(source);
    picker->reloadAllComponents();
    ASSERT_EQ(picker->numberOfComponents(), 2u);
    EXPECT_EQ(picker->columnForComponent(0)->items().size(), 12u);
    EXPECT_EQ(picker->columnForComponent(1)->items(),
              (std::vector<std::string>{"2026", "2027", "2028"}));
    // An index past the last component gives no column and a row of -1.
    EXPECT_EQ(picker->columnForComponent(2), nullptr);
    EXPECT_EQ(picker->selectedRowInComponent(2), -1);

    source->firstYear = 2027;
    picker->reloadAllComponents();
    EXPECT_EQ(picker->columnForComponent(1)->items().front(), "2027");

    picker->setFrame({0, 0, 320, PickerView::preferredHeight});
    picker->layoutSubviews();
    // Two 100 pt columns and the gap between them, centred.
    EXPECT_EQ(picker->columnForComponent(0)->frame(),
              Rect(56, 0, 100, PickerView::preferredHeight));
    // The gap is 8 points: (320 - 208) / 2 = 56 for the first column, then 56 + 100 + 8 = 164.
    EXPECT_EQ(picker->columnForComponent(1)->frame().x(), 164);

    picker->selectRow(2, 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_TRUE(source->chosen.empty()) << "a row the program chose was announced";
    // One row height of scrolling takes the year column from row 0 to row 1 and counts as a
    // person's choice, so it is announced.
    picker->columnForComponent(1)->scrollBy({0, PickerColumn::rowHeight});
    EXPECT_EQ(source->chosen, (std::vector<std::pair<size_t, size_t>>{{1, 1}}));
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
}

} // namespace
} // namespace platform::ui
