// The native screens in a real window, driven as a person drives them: every click, drag,
// wheel turn and key goes in through the X server (see RealInput) and the window's own GTK
// handlers. Run under a virtual X server (see CMakeLists.txt).
#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "app/ScannerViewController.h"
#include "app/tests/PrintTestImages.h"
#include "app/tests/ScreenKeyTable.h"
#include "app/tests/TillPageWindow.h"
#include "app/tests/TillWindowFixture.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/tests/ScopedEnvironment.h"
#include "platform/host/HostWindow.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/host/testing/RealInput.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/ContrastAudit.h"
#include "printer-port/tests/SimulatedPrinter.h"
#include "tools/printer-sim/PrinterSim.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using json = nlohmann::json;

namespace {

// Turns the GTK loop until the condition holds or the time is up, and returns whether it held.
// Input sent through the X server arrives as events on this loop, so its effects can be seen only
// while the loop turns.
bool turnLoopUntil(const std::function<bool()>& done, Duration d = std::chrono::seconds(30)) {
    return platform::hosttest::runUntil(done, d);
}

// The till page's header once the app has marked it: what the top rows show when the page
// sits where it belongs.
constexpr uint32_t pageHeaderRed = 0xC0282D;

// Opens the till page in a real window for each test and offers helpers that wait, aim and then
// press. The helpers look at the window's current views each time, because alerts and screens come
// and go between steps. Most return false or null on failure, so the calling test decides whether
// to stop.
class ScreenInput : public apptest::TillWindowFixture, protected apptest::TillPageWindow {
protected:
    static void SetUpTestSuite() { servePage("127.0.6.41"); }

    void SetUp() override {
        usePageServer();
        launch(appWithOwnSettings());
        ASSERT_TRUE(openWindowOnPage()) << "the test till page did not load";
    }
    void TearDown() override {
        // Queued print jobs end before the window closes and the printer stops, as they may need
        // either one.
        waitForPrintQueue();
        closeWindow();
        if (printer) {
            printer->stop();
        }
        AppDelegate::setShared(nullptr);
    }

    void click(const std::string& id) {
        // This click is made by script inside the page, unlike those on native views, which go
        // through the X server.
        evaluate("document.getElementById('" + id + "').click(); true");
    }

    // The panel of the alert in front: an alert view, else a presented alert controller.
    ui::AlertPanel* frontAlert() {
        if (ui::AlertView* a = uiWindow->currentAlert()) {
            return &a->panel();
        }
        ui::AlertPanel* found = nullptr;
        // Follows the chain of presented controllers to its end, so the last alert controller met
        // decides the answer. If that one is already being dismissed the result is null, and a
        // closing alert is not mistaken for an open one.
        for (auto vc = uiWindow->rootViewController()->presentedViewController(); vc;
             vc = vc->presentedViewController()) {
            if (auto* chooser = dynamic_cast<ui::AlertController*>(vc.get())) {
                found = vc->isBeingDismissed() ? nullptr : &chooser->panel();
            }
        }
        return found;
    }

    // Waits until the alert titled `title` is in front and has finished fading in.
    ui::AlertPanel* waitForAlert(const std::string& title) {
        // The wait's own result is not used. The front alert is read again below, so a wrong or
        // missing title gives null, whereas an alert that is still fading after the time limit is
        // returned all the same.
        turnLoopUntil([&] {
            ui::AlertPanel* panel = frontAlert();
            return panel && panel->title() == title && panel->window() &&
                   panel->superview()->presentationAlpha() >= 1;
        });
        ui::AlertPanel* panel = frontAlert();
        return panel && panel->title() == title ? panel : nullptr;
    }

    ui::Point centreOf(ui::View& view) {
        // Layout is brought up to date first; otherwise the centre could come from a position the
        // view no longer has.
        uiWindow->layoutTree();
        return view.convert(view.bounds().center(), nullptr);
    }

    // Whether a click at the view's middle would land on it.
    bool reachable(ui::View& view) {
        // The hit may be a child of the view, such as a button's label, and still counts. A view
        // that is covered by another or scrolled out of the window fails this test.
        ui::View* hit = uiWindow->hitTest(centreOf(view));
        return hit && hit->isDescendantOf(&view);
    }

    // Nothing is clicked when the view is not reachable, so a stray click cannot press whatever
    // lies in front of it.
    bool clickOn(ui::View& view) { return reachable(view) && input->click(centreOf(view)); }

    bool pressAlertButton(const std::string& alert, const std::string& button) {
        ui::AlertPanel* panel = waitForAlert(alert);
        // Without the alert or without such a button the index is empty, and the function returns
        // false before the panel is used.
        auto index = panel ? panel->indexOfButton(button) : std::nullopt;
        return index && clickOn(*panel->button(*index));
    }

    bool typeIntoAlert(const std::string& alert, const std::string& text) {
        ui::AlertPanel* panel = waitForAlert(alert);
        // The keys go to whichever view has the focus, so the alert's first field must hold it
        // already.
        if (!panel || panel->textFields().empty() || !input->type(text)) {
            return false;
        }
        // Waits for the whole text to match exactly. Text that was in the field before must
        // therefore be selected or absent, or the wait runs out.
        return turnLoopUntil([&] { return panel->textFields()[0]->text() == text; });
    }

    // The till page alone counts 1; with the set-up screen pushed on top of it the depth is 2.
    size_t setUpDepth() { return till->navigationController()->viewControllers().size(); }

    // Leaves the page behind the set-up screen's model chooser, by typing a port name.
    void openModelChooserFor(const std::string& portName) {
        // Each step waits for its alert by title before the next key is sent, as a key pressed too
        // early would go to the previous alert. The second Return accepts the port settings as
        // they stand.
        click("send-iOsmPopConnect");
        ASSERT_TRUE(pressAlertButton("Select Interface.", "Manual"));
        ASSERT_TRUE(typeIntoAlert("Please enter the port name.", portName));
        ASSERT_TRUE(input->key("Return"));
        ASSERT_TRUE(waitForAlert("Please enter the port settings."));
        ASSERT_TRUE(input->key("Return"));
        ASSERT_TRUE(waitForAlert("Confirm."));
    }

    // Once the till page is back alone, its header (not a blank band) is at the window's top.
    void expectPageAtTheTop() {
        // The screens must be gone before the pixels are read, since a screen or alert on top
        // would hide the page.
        ASSERT_TRUE(turnLoopUntil([&] { return setUpDepth() == 1 && !frontAlert(); }));
        // Two heights are sampled: a band left at the top would show at row 2, and a page moved
        // too far would miss the header at one of the two.
        EXPECT_TRUE(turnLoopUntil([&] {
            return input->pixel({600, 2}) == pageHeaderRed &&
                   input->pixel({600, 40}) == pageHeaderRed;
        })) << std::hex
            << "top rows show 0x" << input->pixel({600, 2}) << " and 0x" << input->pixel({600, 40});
    }

    std::unique_ptr<printersim::PrinterSim> printer;
};

TEST_F(ScreenInput, APortNameTypedOnTheSetUpScreenIsWhereThePrintGoes) {
    printer = startSimulatedPrinter(printersim::PrinterSimConfig{});
    ASSERT_TRUE(printer);
    // Fatal assertions inside a helper leave only the helper, so this wrapper is what stops the
    // test if the chooser did not open.
    ASSERT_NO_FATAL_FAILURE(openModelChooserFor(printer->portName()));
    ui::AlertPanel* chooser = frontAlert();
    ASSERT_TRUE(chooser);
    ui::Button& last = *chooser->button(*chooser->indexOfButton("SM-T400i OnyxPRNT"));
    EXPECT_FALSE(reachable(last)) << "the list is longer than the window";
    // Turns the wheel one notch at a time, at most 40 times, and stops as soon as the button can
    // be clicked. Each notch must move the button up before the next is sent, so a list that is
    // stuck fails at once.
    for (int notch = 0; notch < 40 && !reachable(last); ++notch) {
        double before = centreOf(last).y;
        ASSERT_TRUE(input->wheel(centreOf(*chooser), 1));
        ASSERT_TRUE(turnLoopUntil([&] { return centreOf(last).y < before; }));
    }
    ASSERT_TRUE(clickOn(last)) << "the wheel brought the last model in sight";
    expectPageAtTheTop();
    EXPECT_EQ(AppDelegate::getPortName(), printer->portName());
    EXPECT_EQ(AppDelegate::getModelName(), "SM-T400i OnyxPRNT");

    evaluate("window.webkit.messageHandlers.iOsmPopImagePrint.postMessage("
             "'data:image/png;base64," +
             base64Encode(printtest::blackPng(192, 100)) + "'); true");
    // The picture is printed at double size, so its 100 rows give 200 on paper.
    EXPECT_TRUE(turnLoopUntil([&] { return printer->receipt().height() >= 200; }));
}

TEST_F(ScreenInput, APrinterThatIsOffSaysWhatToCheckAndRetrySendsTheReceiptOnceItIsOn) {
    printersim::PrinterSimConfig switchedOff;
    // The address is reserved but nothing listens there yet, so the first attempt to open the port
    // fails. The same configuration starts the printer later, which puts it exactly where the
    // retry will look.
    switchedOff.address = freshLoopbackAddress();
    const std::string portName = "TCP:" + switchedOff.address;
    AppDelegate::setPortName(portName);
    AppDelegate::setPortSettings("");
    AppDelegate::setModelName("SM-T400i OnyxPRNT");
    AppDelegate::setEmulation(1);

    evaluate("window.webkit.messageHandlers.iOsmPopImagePrint.postMessage("
             "'data:image/png;base64," +
             base64Encode(printtest::blackPng(192, 100)) + "'); true");
    ui::AlertPanel* alert = waitForAlert("Fail to Open Port");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "The printer at \"" + portName +
                                    "\" did not answer. Check that it is switched on, that its "
                                    "network cable is plugged in or it is on the till's network, "
                                    "and that the address in printer set-up is its address.");

    printer = std::make_unique<printersim::PrinterSim>(switchedOff);
    // The printer must be running before Retry is pressed, or the second attempt would fail like
    // the first.
    ASSERT_TRUE(printer->start());
    ASSERT_TRUE(pressAlertButton("Fail to Open Port", "Retry"));
    // The page posts nothing more, so the paper can come only from the receipt sent before the
    // printer was on.
    EXPECT_TRUE(turnLoopUntil([&] { return printer->receipt().height() >= 200; }));
    EXPECT_FALSE(frontAlert());
}

TEST_F(ScreenInput, TheModelChooserScrollsByDragAndKeysAndEscapeCancelsIt) {
    // No printer is started for this address, as the test only needs some port name to reach the
    // chooser.
    ASSERT_NO_FATAL_FAILURE(openModelChooserFor("TCP:127.0.6.99"));
    ui::AlertPanel* chooser = frontAlert();
    ASSERT_TRUE(chooser);
    ui::Button& first = *chooser->button(1);
    ui::Button& cancel = *chooser->button(*chooser->indexOfButton("Cancel"));
    // The starting height is the reference for all the scrolling below, so it is taken before any
    // input.
    double top = centreOf(first).y;
    ASSERT_FALSE(reachable(cancel));

    ui::Point grip = centreOf(*chooser->button(4));
    ASSERT_TRUE(input->drag(grip, {grip.x, grip.y - 300}));
    // The pointer moves 300 up and the list has to follow by more than 200, which leaves room for
    // the part of a drag that passes before scrolling begins.
    ASSERT_TRUE(turnLoopUntil([&] { return centreOf(first).y < top - 200; }));
    // The drag starts on a button, so this also shows that letting go did not count as a press.
    EXPECT_EQ(frontAlert(), chooser) << "the drag pressed nothing";
    ASSERT_TRUE(input->key("Home"));
    // Compared for equality on purpose: Home has to bring the list back to exactly where it began.
    ASSERT_TRUE(turnLoopUntil([&] { return centreOf(first).y == top; }));
    ASSERT_TRUE(input->key("Page_Down"));
    ASSERT_TRUE(turnLoopUntil([&] { return centreOf(first).y < top; }));
    ASSERT_TRUE(input->key("End"));
    // Cancel was out of reach at the start, so being able to hit it now shows that the list
    // reached its end.
    ASSERT_TRUE(turnLoopUntil([&] { return reachable(cancel); }));
    ASSERT_TRUE(input->key("Escape"));
    ASSERT_TRUE(turnLoopUntil([&] { return !frontAlert(); }));
    EXPECT_EQ(setUpDepth(), 2u) << "the set-up screen stays after the chooser is cancelled";
    EXPECT_EQ(AppDelegate::getModelName(), "") << "nothing stored";

    ui::Button* back = till->navigationController()->navigationBar().backButton();
    ASSERT_TRUE(back);
    // The back button can be hit only once nothing lies over it, so this waits before the click.
    ASSERT_TRUE(turnLoopUntil([&] { return reachable(*back); }));
    ASSERT_TRUE(clickOn(*back));
    expectPageAtTheTop();
}

// Without a mouse: Tab reaches the set-up screen's back button, Space presses it; Escape goes
// back as well.
TEST_F(ScreenInput, TheSetUpScreenIsLeftByKeysAlone) {
    const apptest::ScreenKeys& keys = apptest::screenKeys("printer set-up");
    // Each pass opens the set-up screen anew. That works because the previous pass ended by
    // waiting until the till page was alone again.
    for (const char* way : {"space", "Escape"}) {
        SCOPED_TRACE(way);
        ASSERT_NO_FATAL_FAILURE(openModelChooserFor("TCP:127.0.6.99"));
        // This Escape closes only the chooser; the depth of 2 checked below shows that the set-up
        // screen is still there.
        ASSERT_TRUE(input->key("Escape"));
        ASSERT_TRUE(turnLoopUntil([&] { return !frontAlert(); }));
        ASSERT_EQ(setUpDepth(), 2u);
        ui::Button* back = till->navigationController()->navigationBar().backButton();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->currentTitle(), keys.backButton);
        // The number of stops before the button is left open, with 12 as the limit. Waiting for
        // the focus to change after each Tab keeps a slow key from being counted twice.
        for (int tabs = 0; tabs < 12 && uiWindow->firstResponder() != back; ++tabs) {
            ui::View* before = uiWindow->firstResponder();
            ASSERT_TRUE(input->key("Tab"));
            ASSERT_TRUE(turnLoopUntil([&] { return uiWindow->firstResponder() != before; }))
                << "Tab moves the focus";
        }
        ASSERT_EQ(uiWindow->firstResponder(), back) << "Tab reaches the back button";
        ASSERT_TRUE(input->key(way));
        expectPageAtTheTop();
    }
}

// Each step of the printer set-up as it is drawn: the set-up screen with its bar, and the alert
// in front of it, its buttons and its field's placeholder or typed text.
TEST_F(ScreenInput, EveryTextOfThePrinterSetUpReadsAtFourAndAHalfToOne) {
    // An alert stands over the window's views, not among them.
    auto unreadableWith = [&](const std::string& alert) {
        ui::AlertPanel* panel = waitForAlert(alert);
        // A non-fatal check, because a fatal one needs a function that returns nothing and this
        // one returns the list. The panel is tested again before it is used.
        EXPECT_TRUE(panel) << alert;
        uiWindow->layoutTree();
        std::vector<std::string> unreadable = ui::test::unreadableTexts(*uiWindow);
        if (panel) {
            for (auto& line : ui::test::unreadableTexts(*panel)) {
                unreadable.push_back(line);
            }
        }
        return unreadable;
    };
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // unreadable texts themselves.
    const std::vector<std::string> none;
    click("send-iOsmPopConnect");
    EXPECT_EQ(unreadableWith("Select Interface."), none);
    ASSERT_TRUE(pressAlertButton("Select Interface.", "Manual"));
    EXPECT_EQ(unreadableWith("Please enter the port name."), none);
    ASSERT_TRUE(typeIntoAlert("Please enter the port name.", "TCP:127.0.6.99"));
    ASSERT_TRUE(input->key("Return"));
    EXPECT_EQ(unreadableWith("Please enter the port settings."), none);
    ASSERT_TRUE(input->key("Return"));
    EXPECT_EQ(unreadableWith("Confirm."), none);
    // Closes the chooser without a choice, so the last check sees the set-up screen with no alert
    // over it.
    ASSERT_TRUE(input->key("Escape"));
    ASSERT_TRUE(turnLoopUntil([&] { return !frontAlert(); }));
    EXPECT_EQ(ui::test::unreadableTexts(*uiWindow), none) << "the set-up screen alone";
}

TEST_F(ScreenInput, APreFilledPortNameIsReplacedInOneChord) {
    // Stored before the set-up screen opens, because the entry field takes its first text from
    // this setting.
    AppDelegate::setPortName("TCP:192.168.100.200");
    click("send-iOsmPopConnect");
    ASSERT_TRUE(pressAlertButton("Select Interface.", "Manual"));
    ui::AlertPanel* entry = waitForAlert("Please enter the port name.");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->textFields()[0]->text(), "TCP:192.168.100.200");
    // Selects the old name so that the typed one replaces it. If the selection failed, the field
    // would hold both and the exact match in the typing helper would never come true.
    ASSERT_TRUE(input->key("ctrl+a"));
    ASSERT_TRUE(typeIntoAlert("Please enter the port name.", "BT:Printer"));
    ASSERT_TRUE(input->key("Return"));
    EXPECT_TRUE(waitForAlert("Please enter the port settings."));
}

TEST_F(ScreenInput, TheSetUpScreenLeftByCancelLeavesNoBand) {
    click("send-iOsmPopConnect");
    // Escape must not be sent before this alert is up, or it would reach the till page instead.
    ASSERT_TRUE(waitForAlert("Select Interface."));
    ASSERT_TRUE(input->key("Escape"));
    expectPageAtTheTop();
}

TEST_F(ScreenInput, TheCameraScreenClosesByCancelOrEscapeWhileNoCodeIsInView) {
    // Cairo clears a new image surface, so the picture is plain black and holds no code to read.
    // The scanner therefore stays open until it is closed by hand.
    cairo_surface_t* blank = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 240);
    cairo_surface_write_to_png(blank, (dir / "blank.png").c_str());
    cairo_surface_destroy(blank);
    platform::test::ScopedEnvironment camera{{"TILL_CAMERA_IMAGE", (dir / "blank.png").string()}};
    auto openScanner = [&]() -> ScannerViewController* {
        click("send-barcoderead");
        ScannerViewController* scanner = nullptr;
        // Waits until the cancel button can be hit and the screen's top is at 0, that is, until it
        // has finished sliding in. The pointer is looked up at every turn and belongs to the
        // controller presented, so it must not be used after closing.
        turnLoopUntil([&] {
            auto* navigation = till->navigationController();
            scanner =
                dynamic_cast<ScannerViewController*>(navigation->presentedViewController().get());
            return scanner && scanner->cancelButton() && reachable(*scanner->cancelButton()) &&
                   scanner->view().frame().origin.y == 0;
        });
        return scanner;
    };
    auto closed = [&] {
        // The controller being gone is not enough: the header's colour must also be back on
        // screen, which shows that the page is drawn again.
        return turnLoopUntil([&] {
            return !till->navigationController()->presentedViewController() &&
                   input->pixel({600, 2}) == pageHeaderRed;
        });
    };
    ASSERT_TRUE(openScanner());
    ASSERT_TRUE(input->key("Escape"));
    EXPECT_TRUE(closed());
    // Opening the scanner a second time also shows that leaving by Escape did not block later
    // scans.
    ScannerViewController* scanner = openScanner();
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(clickOn(*scanner->cancelButton()));
    EXPECT_TRUE(closed());
    EXPECT_EQ(evaluate("window.tillTest.received.length"), json(0)) << "no code was reported";
}

TEST_F(ScreenInput, TheMainScreenSnapshotShowsTheTillPage) {
    // The picture goes to the build directory, not to the test's temporary one, so it can be
    // looked at afterwards.
    auto folder = std::filesystem::path(TILL_BINARY_DIR) / "snapshots";
    std::filesystem::create_directories(folder);
    // The header has to be painted first, or the snapshot could catch an empty window.
    ASSERT_TRUE(turnLoopUntil([&] { return input->pixel({600, 2}) == pageHeaderRed; }));
    ASSERT_TRUE(input->writePng((folder / "till-main-screen.png").string()));
    cairo_surface_t* shot =
        cairo_image_surface_create_from_png((folder / "till-main-screen.png").c_str());
    // Cairo reports a file it cannot read through the surface's status and not by a null pointer,
    // so the status is checked before the pixels are touched.
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(shot), 1024);
    auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(shot));
    // This is the eleventh pixel of the top row. The mask drops the upper byte, which holds no
    // colour.
    EXPECT_EQ(pixels[10] & 0xFFFFFF, pageHeaderRed) << "the page's header is in the picture";
    cairo_surface_destroy(shot);
}

TEST_F(ScreenInput, AResizedWindowStillDrawsThePageAcrossItsWidth) {
    // One size is narrower than the 1024 the window opens with and one is wider, so both shrinking
    // and growing are covered.
    for (auto [width, height] : {std::pair{800, 600}, std::pair{1240, 780}}) {
        ASSERT_TRUE(input->resize(width, height));
        // The width is copied into the lambda by name because a structured binding cannot be
        // captured directly before C++20.
        ASSERT_TRUE(turnLoopUntil(
            [&, width = width] { return gtk_widget_get_width(engine->widget()) == width; }));
        EXPECT_TRUE(turnLoopUntil([&, width = width] {
            // Samples 10 pixels from the right edge, at 790 and then 1230, and near the left edge.
            // A page still drawn at its old width would leave the right side of the wider window
            // without the header.
            return input->pixel({double(width) - 10, 4}) == pageHeaderRed &&
                   input->pixel({10, 40}) == pageHeaderRed;
        })) << width
            << " by " << height;
    }
}

TEST_F(ScreenInput, ControlQClosesTheWindow) {
    ASSERT_TRUE(input->key("ctrl+q"));
    // Closing is judged by the widget's visibility, as the window object itself is still held by
    // the fixture until the test is torn down.
    EXPECT_TRUE(
        turnLoopUntil([&] { return !gtk_widget_get_visible(GTK_WIDGET(window->gtkWindow())); }));
}

} // namespace
