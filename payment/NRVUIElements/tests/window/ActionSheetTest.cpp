// The action sheet in a real window: it slides up on the clock, closes on Cancel or the dimmed
// area without running anything, runs a chosen action once it has gone, and marks a held tile.
#include "payment/NRVUIElements/NRVActionSheetCollectionViewController.h"
#include "payment/NRVUIElements/NRVActionSheetViewControllerCell.h"
#include "platform/foundation/Log.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace payment {
namespace {

using namespace platform;
using namespace platform::ui;

// Lines taken by captureLog. The vector sits at namespace scope because a plain function can't
// carry state, and it outlives a single test, so a test clears it before installing the sink.
std::vector<std::string> logged;
// Copies the line into a string, as the view need not stay valid after the call returns.
void captureLog(std::string_view line) {
    logged.emplace_back(line);
}

// Writes the sheet's callbacks down in order of arrival. Target appends to the same vector, so one
// comparison covers both what happened and in which order.
class Listener : public NRVActionSheetViewControllerDelegate {
public:
    std::vector<std::string> events;
    void actionSheetViewControllerWillHide(NRVActionSheetViewController&) override {
        events.push_back("will hide");
    }
    // Notes whether the sheet still has a parent at the moment of the call, which fixes when the
    // sheet is detached relative to this callback.
    void actionSheetViewControllerDidHide(NRVActionSheetViewController& sheet) override {
        events.push_back(sheet.parentViewController() ? "did hide, attached" : "did hide");
    }
};

// Receives the action of a tapped item. Both pointers are plain and are filled in by the fixture's
// constructor, so they must be set before a tile is tapped.
class Target {
public:
    std::vector<std::string>* events = nullptr;
    NRVActionSheetViewController* sheet = nullptr;
    void chosen(NRVActionSheetItem& item) {
        events->push_back("action " + item.title.value_or("") +
                          (sheet->parentViewController() ? ", attached" : ", detached"));
    }
};

// A white picture with a coloured middle. The corner pixel (0, 0) is therefore pure white, which
// the held-tile test uses to measure darkening.
Image::Ptr square(const Color& c) {
    return Image::render({40, 40}, 1, [&](GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 40, 40}, Color::whiteColor());
        ctx.fillRect({10, 10, 20, 20}, c);
    });
}

// A shape on a transparent ground, as template pictures are.
Image::Ptr glyphShape() {
    return Image::render({40, 40}, 1,
                         [](GraphicsContext& ctx) {
                             // For a template picture the shape's coverage counts and the tint
                             // supplies the colour, so black here is not what shows on screen.
                             ctx.fillRect({10, 10, 20, 20}, Color::black());
                         })
        ->asTemplate();
}

// The window is declared first because the screen is created through it. Members are destroyed in
// reverse order, so the sheet and the screen pointer go before the window does.
struct ActionSheetTest : ::testing::Test {
    hosttest::KitWindow kit{{375, 667}};
    std::shared_ptr<ViewController> screen = kit.showView(make<View>(Rect{0, 0, 375, 667}));
    std::shared_ptr<NRVActionSheetCollectionViewController> sheet =
        make<NRVActionSheetCollectionViewController>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<Target> target = std::make_shared<Target>();

    // Points the target at the listener's event list and at the sheet, both of which the fixture
    // keeps for the whole test.
    ActionSheetTest() {
        target->events = &listener->events;
        target->sheet = sheet.get();
    }

    // Builds an item wired to the shared target. A null image is accepted, as the height test
    // passes one.
    std::shared_ptr<NRVActionSheetItem> item(const std::string& title, Image::Ptr image) {
        auto i = std::make_shared<NRVActionSheetItem>();
        i->title = title;
        i->image = std::move(image);
        i->setTarget(target, &Target::chosen);
        return i;
    }
    // Presents the sheet with animation and moves the virtual clock on 0.3 seconds, enough for the
    // slide to end, so callers can check final frames at once. It can be called again on the same
    // sheet after it has closed.
    void present(size_t count) {
        std::vector<std::shared_ptr<NRVActionSheetItem>> items;
        for (size_t i = 0; i < count; ++i) {
            items.push_back(item("Item " + std::to_string(i), square(Color::systemBlue())));
        }
        sheet->setItems(items);
        sheet->setDelegate(listener);
        sheet->presentFromViewController(screen, true);
        kit.advance(seconds(0.3));
    }
    // Runs even when an assertion has cut the test body short, so captureLog does not stay
    // installed for later tests.
    void TearDown() override { platform::setLogSink(nullptr); }
};

// At a width of 375 a row holds four tiles, so 1 and 4 items give the same 184. The fifth item
// opens a second row and the ninth a third, adding 112 each time: 184, 296, 408.
TEST_F(ActionSheetTest, PanelHeightFollowsTheItems) {
    struct Case {
        size_t items;
        double height;
    } cases[] = {{0, 104}, {1, 184}, {4, 184}, {5, 296}, {9, 408}};
    for (const auto& c : cases) {
        // Repeats one shared item as often as needed, since the height depends on the count and
        // not on the contents.
        std::vector<std::shared_ptr<NRVActionSheetItem>> items(c.items, item("x", nullptr));
        sheet->setItems(items);
        // The sheet is not presented here, so nothing else sizes its view. The frame has to be set
        // before the layout call that reads it.
        sheet->view().setFrame({0, 0, 375, 667});
        sheet->layoutContainer();
        EXPECT_EQ(sheet->containerView()->frame().height(), c.height) << c.items;
        EXPECT_EQ(sheet->containerView()->frame().y(), 667) << "hidden below the edge";
    }
}

// Five items make two rows and a panel of 296, so its top is at 667 - 296 = 371. The dimming view
// ends at that same line and does not run on beneath the panel.
TEST_F(ActionSheetTest, SlidesUpOverADimmedScreen) {
    present(5);
    EXPECT_TRUE(sheet->visible());
    EXPECT_EQ(sheet->containerView()->frame(), (Rect{0, 667 - 296, 375, 296}));
    EXPECT_EQ(sheet->dimmingView_NRV()->frame(), (Rect{0, 0, 375, 667 - 296}));
    EXPECT_EQ(sheet->dimmingView_NRV()->backgroundColor(), Color::black().withAlpha(0.5));
    auto* cell = sheet->collectionView()->cellForItemAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->frame(), (Rect{15, 15, 70, 110}));
    auto* tile = dynamic_cast<NRVActionSheetViewControllerCell*>(cell);
    ASSERT_NE(tile, nullptr);
    // The 60-wide picture is centred in the 70-wide tile, (70 - 60) / 2 = 5, and the label starts
    // 7 below the picture's bottom edge.
    EXPECT_EQ(tile->imageView().frame(), (Rect{5, 0, 60, 60}));
    EXPECT_EQ(tile->label().frame().y(), 67);
    EXPECT_TRUE(test::matchesReference(kit.snapshotPNG(),
                                       "payment/NRVUIElements/tests/references/action-sheet.png"));
}

// Both ways of closing run on the same sheet, so the second round also shows that a closed sheet
// can be presented again.
TEST_F(ActionSheetTest, CancelAndTheDimmedAreaCloseWithoutAction) {
    for (bool viaCancel : {true, false}) {
        listener->events.clear();
        present(2);
        if (viaCancel) {
            ASSERT_TRUE(kit.click(*sheet->buttonCancel()));
        } else {
            // Two items give a panel of 184, whose top is at 667 - 184 = 483. A click at y = 100
            // is thus well inside the dimmed area.
            ASSERT_TRUE(kit.clickAt({180, 100}));
        }
        kit.advance(seconds(0.3));
        // The did-hide callback comes while the sheet still has its parent, and the checks below
        // find it detached. The missing action entry proves that no item ran.
        EXPECT_EQ(listener->events, (std::vector<std::string>{"will hide", "did hide, attached"}))
            << viaCancel;
        EXPECT_EQ(sheet->parentViewController(), nullptr);
        EXPECT_EQ(sheet->view().superview(), nullptr);
    }
}

// The action comes last and sees no parent, so a handler may present something else without the
// sheet in its way.
TEST_F(ActionSheetTest, AChosenActionRunsAfterTheSheetHasGone) {
    present(3);
    auto* cell = sheet->collectionView()->cellForItemAtIndexPath({0, 1});
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(kit.click(*cell));
    kit.advance(seconds(0.3));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"will hide", "did hide, attached",
                                                          "action Item 1, detached"}));
}

TEST_F(ActionSheetTest, AnItemWhoseTargetHasGoneDoesNothingAndTheSheetCloses) {
    present(1);
    // Drops the fixture's owning pointer. The item must not keep its target alive, or the action
    // would still run and add a third event.
    target.reset();
    auto* cell = sheet->collectionView()->cellForItemAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(kit.click(*cell));
    kit.advance(seconds(0.3));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"will hide", "did hide, attached"}));
    EXPECT_EQ(sheet->parentViewController(), nullptr);
}

// A held tile has two looks. An ordinary picture is replaced by a darker one, while a template
// picture keeps its shape and swaps its tint and background colours.
TEST_F(ActionSheetTest, HeldTilesDarkenOrInvert) {
    auto plain = item("Plain", square(Color::systemBlue()));
    auto glyph = item("Glyph", glyphShape());
    glyph->borderColor = Color::red();
    sheet->textColorForActionLabels = Color::rgb(1, 0, 0);
    sheet->setItems({plain, glyph});
    sheet->presentFromViewController(screen, false);
    kit.advance(seconds(0.3));
    auto* plainTile = dynamic_cast<NRVActionSheetViewControllerCell*>(
        sheet->collectionView()->cellForItemAtIndexPath({0, 0}));
    auto* glyphTile = dynamic_cast<NRVActionSheetViewControllerCell*>(
        sheet->collectionView()->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(plainTile && glyphTile);
    auto original = plainTile->imageView().image();

    ASSERT_TRUE(kit.press(*plainTile));
    // Waits for the held look instead of expecting it straight after the press, as the change
    // arrives through the event loop.
    ASSERT_TRUE(kit.runUntil([&] { return plainTile->imageView().image() != original; }));
    // The sheet keeps the picture it replaced, which is what lets the release put it back.
    EXPECT_EQ(sheet->originalImage(), original);
    // The held label is the given text colour at 0.6 strength: red 1 becomes 0.6, while green and
    // blue stay 0.
    EXPECT_EQ(plainTile->label().textColor(), Color::rgb(0.6, 0, 0));
    // This corner was white, 255, so about 193 shows that the ground is darkened too and not just
    // the square. The tolerance of 1 absorbs rounding.
    EXPECT_NEAR(plainTile->imageView().image()->pixelAt(0, 0).r, 193, 1);
    EXPECT_TRUE(test::matchesReference(
        kit.snapshotPNG(*sheet->containerView()),
        "payment/NRVUIElements/tests/references/action-sheet-held-picture.png"));
    ASSERT_TRUE(kit.release());
    kit.advance(seconds(0.3));
    EXPECT_EQ(plainTile->imageView().image(), original);

    // Presented afresh for the second half, with the glyph tile looked up again because the
    // earlier pointer belongs to the previous showing.
    sheet->presentFromViewController(screen, false);
    kit.advance(seconds(0.3));
    glyphTile = dynamic_cast<NRVActionSheetViewControllerCell*>(
        sheet->collectionView()->cellForItemAtIndexPath({0, 1}));
    ASSERT_NE(glyphTile, nullptr);
    ASSERT_TRUE(kit.press(*glyphTile));
    // The item's border colour fills the background while held and the glyph turns white. After
    // the release the background is clear and the same red is the tint.
    ASSERT_TRUE(
        kit.runUntil([&] { return glyphTile->imageView().backgroundColor() == Color::red(); }));
    EXPECT_EQ(glyphTile->imageView().layer().borderColor(), Color::red());
    EXPECT_EQ(glyphTile->imageView().tintColor(), Color::whiteColor());
    EXPECT_TRUE(test::matchesReference(
        kit.snapshotPNG(*sheet->containerView()),
        "payment/NRVUIElements/tests/references/action-sheet-held-glyph.png"));
    ASSERT_TRUE(kit.release());
    kit.advance(seconds(0.3));
    EXPECT_EQ(glyphTile->imageView().backgroundColor(), Color::clear());
    EXPECT_EQ(glyphTile->imageView().tintColor(), Color::red());
}

// The sheet would become a child of the navigation controller, whose children are its stack of
// screens. The call must leave that list at the root controller alone and log one line.
TEST_F(ActionSheetTest, PresentingFromANavigationControllerIsRefused) {
    logged.clear();
    platform::setLogSink(captureLog);
    auto nav = make<NavigationController>(make<ViewController>());
    sheet->presentFromViewController(nav, true);
    EXPECT_EQ(sheet->parentViewController(), nullptr);
    EXPECT_TRUE(nav->childViewControllers().size() == 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Action sheet view controller should not be presented from "
                         "UINavigationController, as this would add it as an unexpected child");
}

} // namespace
} // namespace payment
