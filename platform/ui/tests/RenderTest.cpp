/*
 * Draws screens on a headless host and checks the resulting pixels, sizes and PNG data. The screen
 * tests put views under a root controller, then take a snapshot from the host or its window and
 * read single pixels at places where a wrong drawing would show another colour. Time passes only
 * through host.advance, so spinner and alert pictures come from a fixed moment. The long table
 * test also writes PNG files for looking at. The last tests need no host and work on Image alone.
 */
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CameraPreviewView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform::ui {
namespace {

using test::Driver;

// The folder is made on the first call; create_directories does nothing when it already exists, so
// every snapshot can go through here. TILL_BINARY_DIR has to come from the build as a string.
std::string outputPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(TILL_BINARY_DIR) / "snapshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class Rows : public TableViewDataSource {
public:
    // The count must stay equal to the length of the models and ports arrays below, because the
    // row number indexes them without a check.
    long tableViewNumberOfRowsInSection(TableView&, long) override { return 3; }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long) override {
        return "List";
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&,
                                                                  IndexPath p) override {
        auto cell = make<TableViewCell>(TableViewCellStyle::Subtitle, "cell");
        const char* models[] = {"TSP143IIIW", "mC-Print3", "SM-L200"};
        const char* ports[] = {"TCP:192.168.1.20", "BT:mC-Print3", "BLE:SM-L200"};
        cell->textLabel()->setText(models[p.row]);
        // Row 0 alone gets the bracketed address and, further down, the check mark, so one picture
        // shows both kinds of row.
        cell->detailTextLabel()->setText(std::string(ports[p.row]) +
                                         (p.row == 0 ? " (00:11:62:0A:0B:0C)" : ""));
        Color blue = Color::rgb(0.0, 0.5, 1.0);
        cell->textLabel()->setTextColor(blue);
        cell->detailTextLabel()->setTextColor(blue);
        if (p.row == 0) {
            cell->setAccessoryType(TableViewCellAccessoryType::Checkmark);
        }
        return cell;
    }
};

// A list screen as the printer set-up uses it: table, refresh button, blind and spinner.
class ListScreen : public ViewController {
public:
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table;
    std::shared_ptr<View> blind;
    std::shared_ptr<ActivityIndicator> spinner;

    void viewDidLoad() override {
        setTitle("Printer");
        table = make<TableView>();
        table->setFrame(view().bounds());
        table->setDataSource(rows);
        view().addSubview(table);
        blind = make<View>(view().bounds());
        blind->setBackgroundColor(Color::black().withAlpha(0.5));
        blind->setHidden(true);
        // The blind goes in after the table and the spinner after the blind, so the spinner stays
        // bright above the dimmed list.
        view().addSubview(blind);
        spinner = make<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
        spinner->setCenter(view().bounds().center());
        view().addSubview(spinner);
        navigationItem().setRightBarButtonItem(
            std::make_shared<BarButtonItem>(SystemItem::Refresh, nullptr));
    }
    // Repeats the frames of viewDidLoad for new bounds. The caller must lay out the window first,
    // as the view's size inside the navigation controller can differ from its size at loading.
    void layoutFor(Rect bounds) {
        table->setFrame(bounds);
        blind->setFrame(bounds);
        spinner->setCenter(bounds.center());
    }
};

struct RenderFixture : ::testing::Test {
    // The host is declared before the driver because members are built in that order and the
    // driver is constructed from the host.
    HeadlessHost host;
    Driver driver{host};
};

// Walks one list screen through four pictures: plain, dimmed with a spinner, under a button alert
// and under a text-field alert. The blind and spinner are put away before the first alert, so that
// any dimming measured afterwards comes from the alert.
TEST_F(RenderFixture, TableScreenWithAlertRendersToPng) {
    auto root = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(root);
    root->setTitle("Till");
    host.setRootViewController(nav);
    auto list = std::make_shared<ListScreen>();
    nav->pushViewController(list, false);
    host.window().layoutTree();
    list->layoutFor(list->view().bounds());
    ASSERT_TRUE(host.writeSnapshot(outputPath("table-screen.png")));

    list->blind->setHidden(false);
    list->spinner->startAnimating();
    host.advance(seconds(0.25));
    ASSERT_TRUE(host.writeSnapshot(outputPath("table-screen-blind.png")));
    list->spinner->stopAnimating();
    list->blind->setHidden(true);

    auto alert =
        AlertView::create("Select Interface.", "", {}, "Cancel",
                          {"LAN", "Bluetooth", "Bluetooth Low Energy", "USB", "All", "Manual"});
    alert->show();
    host.advance(seconds(0.3));
    ASSERT_TRUE(host.writeSnapshot(outputPath("alert-interface.png")));
    // Only a drawn alert dims the bar behind it and puts its light panel over the list.
    auto expectAlertDrawn = [&](const char* name) {
        auto shot = Image::fromPNG(host.snapshotPNG());
        ASSERT_TRUE(shot.ok());
        EXPECT_LT((*shot)->pixelAt(320, 40).r, 170) << name << ": the backdrop dims the bar";
        EXPECT_GT((*shot)->pixelAt(70, 330).r, 235) << name << ": the panel is over the list";
    };
    expectAlertDrawn("alert-interface.png");

    // The first alert has to go before the second is shown, otherwise the later checks could pass
    // on the wrong panel.
    alert->dismissWithClickedButton(0, false);
    auto field = AlertView::create("Please enter the port name.", "Fill in the port name.", {},
                                   "Cancel", {"OK"});
    field->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    field->textField(0)->setText("TCP:192.168.1.20");
    field->show();
    host.advance(seconds(0.3));
    Bytes png = host.snapshotPNG();
    ASSERT_TRUE(host.writeSnapshot(outputPath("alert-text-field.png")));
    expectAlertDrawn("alert-text-field.png");

    auto image = Image::fromPNG(png);
    ASSERT_TRUE(image.ok());
    // 640 x 1136 is a 320 x 568 point screen at two pixels per point.
    EXPECT_EQ((*image)->pixelWidth(), 640);
    EXPECT_EQ((*image)->pixelHeight(), 1136);
}

// Coordinates are pixels at scale 2: (20, 20) is point (10, 10), the middle of the red view, and
// (100, 20) is point (50, 10), the middle of the half-transparent one. Black at 0.5 over white
// gives 255 x 0.5 = 127.5, hence 128 with a little room, while alpha stays 255 because the window
// behind is opaque.
TEST_F(RenderFixture, BackgroundColoursAndAlphaReachThePixels) {
    auto screen = std::make_shared<ViewController>();
    host.setRootViewController(screen);
    auto red = make<View>(Rect{0, 0, 20, 20});
    red->setBackgroundColor(Color::red());
    auto half = make<View>(Rect{40, 0, 20, 20});
    half->setBackgroundColor(Color::black());
    half->setAlpha(0.5);
    screen->view().addSubview(red);
    screen->view().addSubview(half);
    auto shot = host.window().snapshot(2);
    auto p = shot->pixelAt(20, 20);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
    auto h = shot->pixelAt(100, 20);
    EXPECT_NEAR(h.r, 128, 2);
    EXPECT_EQ(h.a, 255);
}

TEST_F(RenderFixture, WindowRenderLeavesAHoleWhereTheWebViewIs) {
    auto screen = std::make_shared<ViewController>();
    host.setRootViewController(screen);
    auto web = make<WebView>(Rect{0, 100, 320, 200});
    screen->view().addSubview(web);
    // A new ARGB32 surface starts fully transparent, so alpha 0 after rendering proves that
    // nothing was painted there. The web view covers y 100 to 300: y 50 lies above it and y 150
    // inside it. A window snapshot, unlike render, is opaque at that same point.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 568);
    cairo_t* cr = cairo_create(s);
    host.window().render(cr, 1);
    // The context holds its own reference to the surface, so destroying it leaves s usable for the
    // Image.
    cairo_destroy(cr);
    Image shot(s, 1);
    EXPECT_EQ(shot.pixelAt(10, 50).a, 255);
    EXPECT_EQ(shot.pixelAt(10, 150).a, 0);
    EXPECT_EQ(host.window().snapshot(1)->pixelAt(10, 150).a, 255);
}

// Filling 100 x 100 from a 40 x 20 frame takes the larger scale, 100 / 20 = 5, so the picture
// becomes 200 x 100 and must be cut at the view's sides. Point (110, 50) lies just outside and has
// to stay white. Fitting takes 100 / 40 = 2.5, giving 100 x 50, which leaves the bottom corner
// without red. The second snapshot needs no new showFrame: the last frame is kept.
TEST_F(RenderFixture, AspectFillPreviewCoversItsViewAndClipsTheRest) {
    auto screen = std::make_shared<ViewController>();
    host.setRootViewController(screen);
    auto preview = make<CameraPreviewView>();
    preview->setFrame({0, 0, 100, 100});
    preview->setVideoGravity(VideoGravity::ResizeAspectFill);
    preview->showFrame(Image::render({40, 20}, 1, [](GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 40, 20}, Color::red());
    }));
    screen->view().addSubview(preview);
    auto shot = host.window().snapshot(1);
    EXPECT_EQ(shot->pixelAt(2, 98).r, 255);
    EXPECT_EQ(shot->pixelAt(2, 98).g, 0);
    EXPECT_EQ(shot->pixelAt(110, 50).g, 255);
    preview->setVideoGravity(VideoGravity::ResizeAspect);
    shot = host.window().snapshot(1);
    EXPECT_EQ(shot->pixelAt(2, 98).r, 0);
}

TEST_F(RenderFixture, SnapshotOfOneViewHasItsSizeAndLook) {
    auto screen = std::make_shared<ViewController>();
    host.setRootViewController(screen);
    auto box = make<View>(Rect{50, 60, 30, 20});
    box->setBackgroundColor(Color::blue());
    screen->view().addSubview(box);
    // Read at scale 2, the 60 x 40 pixels count as 30 x 20 points. Blue at both the first corner
    // and the last pixel, (59, 39), shows that the picture is cropped to the box and not taken
    // from the window's origin.
    auto image = Image::fromPNG(host.snapshotPNG(*box), 2);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ((*image)->size(), (Size{30, 20}));
    EXPECT_EQ((*image)->pixelAt(1, 1).b, 255);
    EXPECT_EQ((*image)->pixelAt(59, 39).b, 255);
}

TEST(Image, RejectsDataThatIsNotPng) {
    auto bad = Image::fromPNG(bytesOf("not a picture"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().domain, "platform.ui.image");
    // Empty input is reported as an error as well, just like bytes of the wrong kind.
    EXPECT_FALSE(Image::fromPNG({}).ok());
}

// 4 x 3 points at scale 2 are stored as 8 x 6 pixels, so the same scale is passed again on reading
// to get the size back. Green 0.5 is 127.5 of 255, and the tolerance of 1 accepts rounding either
// way.
TEST(Image, PngRoundTripKeepsSizeAndColour) {
    auto drawn = Image::render({4, 3}, 2, [](GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 4, 3}, Color::rgb(0, 0.5, 1));
    });
    auto back = Image::fromPNG(drawn->pngData(), 2);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ((*back)->size(), (Size{4, 3}));
    auto p = (*back)->pixelAt(3, 3);
    EXPECT_EQ(p.r, 0);
    EXPECT_NEAR(p.g, 128, 1);
    EXPECT_EQ(p.b, 255);
}

// Only the left of two pixels is drawn. Tinting replaces its black with red but keeps the alpha,
// so the empty right pixel stays transparent.
TEST(Image, TintKeepsShapeAndTakesTheColour) {
    auto glyph = Image::render({2, 1}, 1, [](GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 1, 1}, Color::black());
    });
    auto tinted = glyph->tinted(Color::red());
    EXPECT_EQ(tinted->pixelAt(0, 0).r, 255);
    EXPECT_EQ(tinted->pixelAt(0, 0).a, 255);
    EXPECT_EQ(tinted->pixelAt(1, 0).a, 0);
}

} // namespace
} // namespace platform::ui
