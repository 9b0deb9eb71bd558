// The sectioned table and the picker: records served to the table, selection order, footer
// sizing, the moving check mark and stale or missing records.
#include "payment/NRVUIElements/NRVPickerTableViewController.h"
#include "payment/NRVUIElements/NRVTableViewFooter.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PreferredFont.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace payment {
namespace {

using namespace platform::ui;

// Serves the sections a test puts in and writes down when it is told of a selection. The fixture
// sets the events pointer; it is used without a check, so it has to be set before a row is
// selected.
class Records : public NRVSectionedTableViewControllerDelegate {
public:
    std::vector<std::shared_ptr<NRVTableViewSection>> sections;
    std::vector<std::string>* events = nullptr;
    // Empty means no opinion, and the controller then pushes; only an explicit false holds the
    // push back.
    std::optional<bool> allowPush;

    std::vector<std::shared_ptr<NRVTableViewSection>>
    sectionsForTableViewController(NRVSectionedTableViewController&) override {
        return sections;
    }
    void tableViewControllerDidSelectRow(NRVSectionedTableViewController&, NRVTableViewRow&,
                                         IndexPath) override {
        events->push_back("delegate");
    }
    std::optional<bool>
    tableViewControllerShouldPresentSubviewControllerForRow(NRVSectionedTableViewController&,
                                                            NRVTableViewRow&, IndexPath) override {
        return allowPush;
    }
};

std::shared_ptr<NRVTableViewRow> row(const std::string& title) {
    auto r = std::make_shared<NRVTableViewRow>();
    r->title = title;
    return r;
}

struct SectionedFixture : ::testing::Test {
    static void SetUpTestSuite() { test::pinTestFonts(); }

    HeadlessHost host;
    std::shared_ptr<Records> records = std::make_shared<Records>();
    std::vector<std::string> events;

    // The delegate is set before the view is first touched, so the table finds its sections when
    // it loads. The 320-point width is what the footer heights are worked out from, and the layout
    // pass makes headers, footers and cells available to the test.
    template <typename T> std::shared_ptr<T> controller() {
        auto c = make<T>();
        records->events = &events;
        c->setDelegate(records);
        c->view().setFrame({0, 0, 320, 480});
        c->view().layoutIfNeeded();
        return c;
    }
};

TEST_F(SectionedFixture, SelectionRunsBlockThenDelegateThenPushInsideNavigation) {
    auto detail = make<ViewController>();
    auto chosen = row("Printer");
    chosen->selectionBlock = [&](NRVTableViewRow&) {
        events.push_back("block");
    };
    // The detail screen is made by a function that runs only when it is about to be pushed, so the
    // entry "created" shows both that it was made and when.
    chosen->subviewControllerClass = [&] {
        events.push_back("created");
        return detail;
    };
    auto section = std::make_shared<NRVTableViewSection>();
    section->rows = {chosen};
    records->sections = {section};

    auto inside = controller<NRVSectionedTableViewController>();
    // The controller has to be inside a navigation controller before the selection, since that
    // decides whether the later steps happen.
    auto nav = make<NavigationController>(inside);
    host.setRootViewController(nav);
    inside->tableViewDidSelectRowAtIndexPath(inside->tableView(), {0, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"block", "delegate", "created"}));
    EXPECT_EQ(nav->topViewController(), detail);

    events.clear();
    // With a refusal, the block and the delegate still run, but the detail screen is not even
    // created.
    records->allowPush = false;
    inside->tableViewDidSelectRowAtIndexPath(inside->tableView(), {0, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"block", "delegate"}));

    events.clear();
    // Outside a navigation controller only the row's own block runs; neither the delegate nor the
    // push follows.
    auto outside = controller<NRVSectionedTableViewController>();
    outside->tableViewDidSelectRowAtIndexPath(outside->tableView(), {0, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"block"}));
}

TEST_F(SectionedFixture, FooterHeightsFollowFontPaddingAndWidth) {
    auto plain = std::make_shared<NRVTableViewSection>();
    plain->footerText = "Shown under the rows";
    auto custom = std::make_shared<NRVTableViewSection>();
    custom->footerText = "Shown under the rows";
    custom->footerFont = Font::system(20);
    auto none = std::make_shared<NRVTableViewSection>();
    none->footerText = "";
    records->sections = {plain, custom, none};
    auto c = controller<NRVSectionedTableViewController>();
    TableView& table = c->tableView();
    ASSERT_EQ(table.bounds().width(), 320);

    // Padding of 10 on each side leaves 320 - 20 = 300 points for the text. The height is the
    // measured text rounded up to a whole point, plus 10 above and 10 below. A section without its
    // own font is measured in the footnote style.
    double footnote =
        preferredFont(FontTextStyle::Footnote).measureText(*plain->footerText, 300).height;
    EXPECT_EQ(c->tableViewHeightForFooterInSection(table, 0), 20 + std::ceil(footnote));
    double big = Font::system(20).measureText(*custom->footerText, 300).height;
    EXPECT_EQ(c->tableViewHeightForFooterInSection(table, 1), 20 + std::ceil(big));
    // An empty text takes no space, and neither does a section that does not exist.
    EXPECT_EQ(c->tableViewHeightForFooterInSection(table, 2), 0);
    EXPECT_EQ(c->tableViewHeightForFooterInSection(table, 7), 0);

    // A section without its own footer font keeps the table's standard footer; a custom font
    // brings in NRVTableViewFooter.
    EXPECT_EQ(dynamic_cast<NRVTableViewFooter*>(table.footerViewForSection(0)), nullptr);
    auto* kit = dynamic_cast<NRVTableViewFooter*>(table.footerViewForSection(1));
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->footerTextLabel()->text(), "Shown under the rows");
    EXPECT_EQ(kit->footerTextLabel()->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(kit->padding(), 10);

    // Without a font, or with no width to wrap in, the height is 0, not the bare padding.
    EXPECT_EQ(NRVTableViewFooter::heightForFooterWithText("x", std::nullopt, TextAlignment::Left,
                                                          320, 10),
              0);
    EXPECT_EQ(NRVTableViewFooter::heightForFooterWithText("x", Font::system(13),
                                                          TextAlignment::Left, 0, 10),
              0);
}

TEST_F(SectionedFixture, AChangedTextSizeRemeasuresFooters) {
    auto plain = std::make_shared<NRVTableViewSection>();
    plain->footerText = "Shown under the rows";
    records->sections = {plain};
    auto c = controller<NRVSectionedTableViewController>();
    double before = c->tableView().footerViewForSection(0)->frame().height();
    // The adjustment holds for the whole process, so it is set back before the comparison;
    // otherwise later tests would measure with larger text.
    setTextSizeAdjustment(10);
    c->tableView().layoutIfNeeded();
    double after = c->tableView().footerViewForSection(0)->frame().height();
    setTextSizeAdjustment(0);
    EXPECT_GT(after, before);
}

TEST_F(SectionedFixture, StaleOrMissingRecordsGiveNothing) {
    auto a = row("A");
    auto s0 = std::make_shared<NRVTableViewSection>();
    s0->rows = {a};
    auto s1 = std::make_shared<NRVTableViewSection>();
    // Row a stands in both sections on purpose: looking up its index path must give the first
    // place, section 0, row 0.
    s1->rows = {row("B"), a};
    records->sections = {s0, s1};
    auto c = controller<NRVSectionedTableViewController>();
    EXPECT_EQ(c->rowAtIndexPath({0, 1}), nullptr);
    EXPECT_EQ(c->rowAtIndexPath({5, 0}), nullptr);
    EXPECT_EQ(c->sectionAtIndex(2), nullptr);
    EXPECT_EQ(c->tableViewNumberOfRowsInSection(c->tableView(), 9), 0);
    // Section numbers are signed here, so a negative one has to be caught as well as one past the
    // end.
    EXPECT_EQ(c->tableViewNumberOfRowsInSection(c->tableView(), -1), 0);
    EXPECT_EQ(c->indexPathForRow(a.get()), (IndexPath{0, 0}));
    EXPECT_FALSE(c->indexPathForRow(nullptr));
    EXPECT_FALSE(c->sectionIndexForSection(nullptr));
    EXPECT_EQ(c->sectionIndexForSection(s1.get()), 1u);

    auto orphan = make<NRVSectionedTableViewController>();
    // Loads the view without a delegate; the table must then come up with no sections.
    orphan->view();
    EXPECT_EQ(orphan->tableView().numberOfSections(), 0);
}

TEST_F(SectionedFixture, HeaderWithOnlyAColourGetsTheLabelDefaultFont) {
    auto s = std::make_shared<NRVTableViewSection>();
    s->title = "Readers";
    s->headerTextColor = Color::red();
    records->sections = {s};
    auto c = controller<NRVSectionedTableViewController>();
    Label* header = c->tableView().headerLabelForSection(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->textColor(), Color::red());
    // A section that sets only a colour must not end up with an empty font, so the header is
    // compared with a freshly made label.
    EXPECT_EQ(header->font(), Label().font());
}

// Counts the cells the picker's table asks for, to see which rows were reloaded.
class CountingRecords : public Records {
public:
    std::vector<IndexPath> configured;
    // Says that this delegate wants to hear of configured cells; the method below does the
    // recording.
    bool implementsDidConfigureCell() const override { return true; }
    void tableViewControllerDidConfigureCell(NRVSectionedTableViewController&, TableViewCell&,
                                             NRVTableViewRow&, IndexPath p) override {
        configured.push_back(p);
    }
};

TEST_F(SectionedFixture, PickerMovesTheCheckMarkAndReloadsBothRows) {
    auto counting = std::make_shared<CountingRecords>();
    // Has to happen before the controller is made, because controller() hands over whatever
    // records points to at that moment.
    records = counting;
    auto a = row("A");
    auto b = row("B");
    auto s = std::make_shared<NRVTableViewSection>();
    s->rows = {a, b, row("C")};
    records->sections = {s};
    auto picker = controller<NRVPickerTableViewController>();
    TableView& table = picker->tableView();
    auto mark = [&](long r) {
        return table.cellForRowAtIndexPath({0, r})->accessoryType();
    };

    // Loading the table has already configured its cells; clearing the list leaves only those
    // reloaded by the selection.
    counting->configured.clear();
    picker->tableViewDidSelectRowAtIndexPath(table, {0, 0});
    EXPECT_EQ(picker->selectedRow(), a);
    // No row was selected before, so just the new one is reloaded.
    EXPECT_EQ(counting->configured, (std::vector<IndexPath>{{0, 0}}));
    EXPECT_EQ(mark(0), TableViewCellAccessoryType::Checkmark);

    counting->configured.clear();
    picker->tableViewDidSelectRowAtIndexPath(table, {0, 1});
    EXPECT_EQ(picker->selectedRow(), b);
    std::vector<IndexPath> both{{0, 0}, {0, 1}};
    // The check mark leaves one row and arrives at another, and either may be reloaded first, so
    // the paths are sorted before they are compared.
    std::sort(counting->configured.begin(), counting->configured.end());
    EXPECT_EQ(counting->configured, both);
    EXPECT_EQ(mark(0), TableViewCellAccessoryType::None);
    EXPECT_EQ(mark(1), TableViewCellAccessoryType::Checkmark);

    counting->configured.clear();
    // The row is selected in the table first, so there is a highlight to clear. Choosing the
    // current row again reloads nothing and keeps its check mark, but the highlight must still go.
    table.selectRowAtIndexPath(IndexPath{0, 1}, false);
    picker->tableViewDidSelectRowAtIndexPath(table, {0, 1});
    EXPECT_TRUE(counting->configured.empty());
    EXPECT_FALSE(table.indexPathForSelectedRow());
    EXPECT_EQ(mark(1), TableViewCellAccessoryType::Checkmark);
}

} // namespace
} // namespace payment
