// The wrapped-label table in a real window: header and footer texts wrap at the table's width
// and scroll with the rows.
#include "payment/screens/ZUDTableView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform;
using namespace platform::ui;

class Rows : public TableViewDataSource {
public:
    long tableViewNumberOfRowsInSection(TableView&, long) override { return 12; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&,
                                                                  IndexPath p) override {
        // Each request gets a new cell, none is reused. Rows count from 0 and labels from 1, so
        // row 0 reads "Setting 1".
        auto cell = make<TableViewCell>(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("Setting " + std::to_string(p.row + 1));
        return cell;
    }
};

TEST(ZUDTableWindow, WrappedHeaderAndFooterScrollWithTheRows) {
    hosttest::KitWindow kit({320, 480});
    // Held here for the whole test, so the data source stays alive whether or not the table keeps
    // a reference to it.
    auto rows = std::make_shared<Rows>();
    auto table = make<ZUDTableView>(Rect{0, 0, 320, 480});
    table->setDataSource(rows);
    auto header = table->setHeaderWithText(
        "Choose how the till takes card payments. The settings apply to every reader.",
        Font::system(15), Color::darkGray(), TextAlignment::Left);
    table->setFooterWithText("Changes take effect with the next payment.", Font::system(13),
                             Color::gray(), TextAlignment::Center);
    kit.showView(table);
    kit.settle();
    double headerHeight = header->frame().height();
    EXPECT_GT(headerHeight, 2 * Font::system(15).lineHeight() + 20 - 1) << "two lines or more";
    // The first row starts exactly at the header's lower edge, so the header takes up room in the
    // scrolled content and does not lie over the rows.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), headerHeight);
    // The wheel turns over the middle of the 320 by 480 table. A second of kit time follows, so
    // that the picture is not taken at the very start of the scroll.
    ASSERT_TRUE(kit.wheel({160, 240}, 10));
    kit.advance(seconds(1));
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_TRUE(test::matchesReference(kit.snapshotPNG(),
                                       "payment/screens/tests/references/wrapped-label-table.png"));
}

} // namespace
} // namespace payment
