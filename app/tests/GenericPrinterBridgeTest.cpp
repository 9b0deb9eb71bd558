/*
 * Follows one printer from the page's request for a list to the writes it receives, with the fake
 * web view posting messages and recording the scripts sent back.
 */
#include "app/ViewController.h"
#include "app/escpos-printer/tests/KitFixture.h"
#include "platform/host/testing/FakeWebView.h"

using platform::FakeWebView;

// The page's generic-printer messages go through the view controller to the printer kit, and
// the printers the kit finds come back to the page as escaped "addPrinter" calls.
class GenericPrinterBridgeTest : public KitFixture {};

TEST_F(GenericPrinterBridgeTest, FoundPrintersReachThePageAndTheChosenOnePrints) {
    // The fake engine has to be in place before the controller builds its web view, or latest()
    // would find none.
    FakeWebView::install();
    auto controller = ViewController::make();
    controller->setPrinterSDK(sdk);
    controller->view();
    auto web = FakeWebView::latest();
    ASSERT_TRUE(web);
    auto printer = addPrinter("A-ID", "Bar 'A'");

    web->post("printSelect", "GETPRINTERS");
    loop.runPending();
    printer->advertise();
    loop.runPending();
    EXPECT_EQ(web->evaluatedScripts(), std::vector<std::string>{"addPrinter('0','Bar \\'A\\'');"});

    // Only number 0 was listed. The refusal of 7 must leave the list usable, since 0 is chosen
    // next.
    web->post("printSelect", "7");
    loop.runPending();
    EXPECT_TRUE(consoleHas(
        "the page's \"printSelect\" request is refused: no listed printer has the number \"7\""));
    EXPECT_TRUE(consoleHas("the merchant is shown \"Request refused\": No Bluetooth printer was "
                           "chosen. The till page chose a Bluetooth printer that is not in the "
                           "list."));

    web->post("printSelect", "0");
    loop.runPending();
    web->post("printHandler", "Hi");
    loop.runPending();
    // Choosing the printer and printing on it share one connection.
    EXPECT_EQ(printer->connectionCount(), 1);
    EXPECT_EQ(printer->writes("2AF1").size(), 3u) << "text, line feed, feed";
}
