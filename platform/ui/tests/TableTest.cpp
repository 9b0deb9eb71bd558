/*
 * Tests a table from its data source to its cells on screen: headers, selection, cell reuse,
 * scrolling and separators, with a spinner test alongside. The fixture's list object serves as
 * both data source and delegate, and the tests read its fields to see what the table asked for.
 * Changes to that list reach the cells through reloadData, while a tap goes through the driver to
 * the delegate, which alters the cells directly. Scrolling changes the offset first; the set of
 * live cells is checked after a layout.
 */
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
namespace {

using test::By;
using test::Driver;

// A list of printers in one section titled "List", subtitle cells, check mark on the chosen row.
class PrinterList : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> names;
    std::optional<IndexPath> checked;
    std::vector<IndexPath> selections;
    // Counts cells built from scratch, not those taken from the reuse pool.
    int cellsMade = 0;

    long tableViewNumberOfRowsInSection(TableView&, long) override {
        return static_cast<long>(names.size());
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long) override {
        return "List";
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t,
                                                                  IndexPath p) override {
        // The identifier must be the same here and in the constructor below, or a used cell would
        // never be found again.
        auto cell = t.dequeueReusableCell("UITableViewCellStyleSubtitle");
        if (!cell) {
            ++cellsMade;
            cell =
                make<TableViewCell>(TableViewCellStyle::Subtitle, "UITableViewCellStyleSubtitle");
        }
        // A reused cell still holds its former row's contents, so texts and accessory are set on
        // every call, including None for unchecked rows. With nothing checked, the empty optional
        // equals no path.
        cell->textLabel()->setText(names[static_cast<size_t>(p.row)]);
        cell->detailTextLabel()->setText("TCP:10.0.0." + std::to_string(p.row));
        cell->setAccessoryType(checked == p ? TableViewCellAccessoryType::Checkmark
                                            : TableViewCellAccessoryType::None);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath p) override {
        selections.push_back(p);
        if (checked) {
            // The formerly checked row may have been scrolled away and have no cell; it then gets
            // the right accessory when its cell is next requested. The new row was just tapped, so
            // it is on screen and has one. Tapping the checked row again clears the mark and sets
            // it back.
            if (auto* old = t.cellForRowAtIndexPath(*checked)) {
                old->setAccessoryType(TableViewCellAccessoryType::None);
            }
        }
        t.cellForRowAtIndexPath(p)->setAccessoryType(TableViewCellAccessoryType::Checkmark);
        checked = p;
    }
};

struct TableFixture : ::testing::Test {
    std::shared_ptr<PrinterList> list = std::make_shared<PrinterList>();
    HeadlessHost host;
    Driver driver{host};
    ViewController::Ptr screen = std::make_shared<ViewController>();
    std::shared_ptr<TableView> table = make<TableView>();

    void SetUp() override {
        host.setRootViewController(screen);
        table->setFrame(screen->view().bounds());
        table->setDataSource(list);
        table->setDelegate(list);
        screen->view().addSubview(table);
    }
    // Replaces all names and reloads, since the table does not watch the list. The rows read
    // "Printer 0" up to n - 1.
    void fill(int n) {
        list->names.clear();
        for (int i = 0; i < n; ++i) {
            list->names.push_back("Printer " + std::to_string(i));
        }
        table->reloadData();
    }
};

TEST_F(TableFixture, ShowsHeaderAndSubtitleRows) {
    fill(2);
    EXPECT_NE(driver.find(By::text("List")), nullptr);
    // An index path is section, then row, both from 0, so this is the second row.
    TableViewCell* cell = table->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "Printer 1");
    EXPECT_EQ(cell->detailTextLabel()->text(), "TCP:10.0.0.1");
    EXPECT_GT(cell->detailTextLabel()->frame().y(), cell->textLabel()->frame().y());
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(TableFixture, EmptyListStillShowsItsHeader) {
    fill(0);
    EXPECT_NE(driver.find(By::text("List")), nullptr);
    EXPECT_TRUE(table->visibleCells().empty());
}

TEST_F(TableFixture, TapSelectsTheRowAndMovesTheCheckMark) {
    fill(3);
    list->checked = IndexPath{0, 2};
    // The check mark is read when a cell is requested, so the change to checked needs a reload
    // before the tap.
    table->reloadData();
    ASSERT_TRUE(driver.tap(*table->cellForRowAtIndexPath({0, 1})));
    EXPECT_EQ(list->selections, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->accessoryType(),
              TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->accessoryType(),
              TableViewCellAccessoryType::None);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
}

// The first fill builds three cells. The two later reloads need two each and must take them from
// the pool, so the count stays at 3.
TEST_F(TableFixture, ReloadReusesCells) {
    fill(3);
    EXPECT_EQ(list->cellsMade, 3);
    fill(2);
    table->reloadData();
    EXPECT_EQ(list->cellsMade, 3);
    EXPECT_EQ(table->visibleCells().size(), 2u);
}

// Asking for an off-screen row returns null instead of building a cell. A finger moving up from y
// 400 to 200 scrolls by 200 and must not count as a tap. Row 0 then loses its cell, and row 39
// gains one after the jump to it.
TEST_F(TableFixture, OnlyVisibleRowsHaveCellsAndDraggingScrolls) {
    fill(40);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 39}), nullptr);
    EXPECT_LT(list->cellsMade, 20);
    Window& w = host.window();
    ASSERT_TRUE(driver.pan({100, 400}, {100, 200}));
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 200);
    EXPECT_TRUE(list->selections.empty());
    // Cells are matched to the new offset during layout, so it has to run before they are asked
    // for; the same holds after scrollToRowAtIndexPath.
    w.layoutTree();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    table->scrollToRowAtIndexPath({0, 39});
    w.layoutTree();
    ASSERT_NE(table->cellForRowAtIndexPath({0, 39}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 39})->textLabel()->text(), "Printer 39");
}

// Half a second gives phase 6, that is, twelve steps a second. After stopping, the phase holds its
// value while the clock runs on, and the spinner hides itself.
TEST_F(TableFixture, SpinnerStepsOnTheClockOnlyWhileAnimating) {
    auto spinner = make<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
    screen->view().addSubview(spinner);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    host.advance(seconds(0.5));
    EXPECT_EQ(spinner->phase(), 6);
    spinner->stopAnimating();
    host.advance(seconds(0.5));
    EXPECT_EQ(spinner->phase(), 6);
    EXPECT_TRUE(spinner->isHidden());
}

} // namespace
} // namespace platform::ui

namespace platform::ui {
namespace {

// A cell whose content view is opaque still shows its separator from the margin to the far
// edge, not only beside the accessory.
TEST(TableViewCellSeparator, SpansTheRowOverAnOpaqueContentView) {
    auto cell = make<TableViewCell>(TableViewCellStyle::Default, "cell");
    cell->setFrame({0, 0, 320, 44});
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->contentView().setBackgroundColor(Color::whiteColor());
    // The cell is in no window, so nothing else would lay it out before the snapshot.
    cell->layoutIfNeeded();
    auto picture = Renderer::snapshot(*cell, 2);
    const int lastRow = picture->pixelHeight() - 1;
    // At scale 2 these are points 20, 160, 250 and 315 of a 320 point row, the last well into the
    // accessory's side. The separator must be darker than white at all of them. Pixel 10 is point
    // 5, left of the margin, and stays white.
    for (int x : {40, 320, 500, 630}) {
        Image::Pixel p = picture->pixelAt(x, lastRow);
        EXPECT_LT(p.r, 230) << "no separator at x " << x;
    }
    EXPECT_EQ(picture->pixelAt(10, lastRow).r, 255) << "the separator starts at the margin";
}

} // namespace
} // namespace platform::ui
