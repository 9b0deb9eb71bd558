/*
 * Sends the till page's print, cash drawer, display and set-up requests at a simulated printer and
 * checks the bytes it received, its counters, the log and the alerts. A typical test starts a
 * printer, stores its port, port settings, model name and emulation through choosePrinter, posts a
 * request and calls waitForPrinterJobs before it looks at any result. Tests that loop over cases
 * answer the alert or stop the printer before the next round, so one case cannot be mistaken for
 * another. The SendOutcomes tests leave the page out and call Communication::sendCommandsChecked
 * directly, to pin down the success flag, title and message of each outcome.
 */
#include "app/CashDrawerFunctions.h"
#include "app/Communication.h"
#include "app/PageImage.h"
#include "app/PortOpenFailure.h"
#include "app/PrinterFunctions.h"
#include "app/tests/ByteSearch.h"
#include "app/tests/PrintRoad.h"
#include "app/tests/PrintTestImages.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bytes.h"
#include "platform/ui/NavigationController.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

using platform::Bytes;
using platform::bytesFromHex;
using printersim::Emulation;
using printtest::PrintRoad;

namespace {

using printtest::find;

// Builds the expected job with the app's own command builder from a picture that is already 384
// dots wide. The page posts 192 x 100, so a match also shows that the picture was doubled to 384 x
// 200 on the way.
Bytes blackJob(PortavoExtEmulation emulation) {
    auto image = PageImage::decodeDataURL(printtest::blackPngDataURL(384, 200));
    return PrinterFunctions::makeImagePrintCommands(emulation, **image);
}

// The receipt the simulator drew, read back from its PNG: size and whether every dot is black.
struct Receipt {
    int width = 0;
    int height = 0;
    bool allBlack = false;
};

// Width and height have to be checked together with allBlack: for a file cairo cannot read, both
// are 0, the loop does not run, and allBlack stays true.
Receipt readReceipt(const std::string& path) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    Receipt r{cairo_image_surface_get_width(png), cairo_image_surface_get_height(png), true};
    const unsigned char* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; data && y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            // Rows are found through the stride, as they may be longer than the visible pixels.
            // The mask drops the top byte, which holds no colour: 0xFF000000 leaves 0 and counts
            // as black.
            uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            r.allBlack = r.allBlack && (pixel & 0xFFFFFF) == 0;
        }
    }
    cairo_surface_destroy(png);
    return r;
}

class PrintRequests : public PrintRoad {};

TEST_F(PrintRequests, ImagePrintSendsTheRasterInsideTheCheckedBlock) {
    choosePrinter(startPrinter(Emulation::Onyx), "", "POP10 (STR-001)", 1);
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();

    Bytes received = printer->received();
    Bytes job = printtest::onyxBlackJob(384, 200);
    // The position is kept because the checks below depend on it: the begin handshake must lie
    // before the job, the end handshake after its last byte.
    auto at = find(received, job);
    ASSERT_TRUE(at) << platform::hexString(received).substr(0, 300);
    EXPECT_TRUE(
        find(Bytes(received.begin(), received.begin() + long(*at)), bytesFromHex("1B 1E 45 00")))
        << "the begin handshake clears the job counter first";
    EXPECT_TRUE(find(received, bytesFromHex("17"), *at + job.size()))
        << "the end handshake asks for the job's completion after it";
    EXPECT_EQ(printer->counters().checkedBlocks, 1);
    // Bytes that arrived are not yet a right receipt, so what the simulator drew from them is
    // checked as well.
    ASSERT_TRUE(printer->writePng((dir / "receipt.png").string()));
    Receipt receipt = readReceipt((dir / "receipt.png").string());
    EXPECT_EQ(receipt.width, 384);
    EXPECT_EQ(receipt.height, 200);
    EXPECT_TRUE(receipt.allBlack);
    EXPECT_FALSE(visibleAlert()) << "success stays quiet";
}

TEST_F(PrintRequests, ImagePrintInEscPos) {
    choosePrinter(startPrinter(Emulation::EscPos), "escpos", "BSC10", 4);
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();

    Bytes job = blackJob(PortavoExtEmulationEscPos);
    // The job starts with these nine bytes; the drawer job in this language starts with the same
    // ones.
    ASSERT_EQ(Bytes(job.begin(), job.begin() + 9), bytesFromHex("1B 40 1D 50 B4 B4 1C 43 31"));
    // A raster header: 30 00 is 48 bytes a row, 48 x 8 = 384 dots, and 08 00 is 8 rows. The
    // picture thus travels in bands and not as one block of 200 rows.
    ASSERT_TRUE(find(job, bytesFromHex("1D 76 30 00 30 00 08 00")));
    EXPECT_TRUE(find(printer->received(), job));
    EXPECT_EQ(printer->receipt().width(), 384);
    EXPECT_EQ(printer->receipt().height(), 200);
    EXPECT_FALSE(visibleAlert());
}

TEST_F(PrintRequests, DrawerPulseInEachLanguage) {
    struct Case {
        Emulation printer;
        const char* settings;
        long emulation;
        const char* bytes;
    };
    // The printer's language and the stored emulation number have to agree in each row: 1 goes
    // with Onyx, 4 with EscPos.
    const Case cases[] = {
        {Emulation::Onyx, "", 1, "1B 40 1B 07 14 14 07"},
        {Emulation::EscPos, "escpos", 4, "1B 40 1D 50 B4 B4 1C 43 31 1B 70 30 64 64"},
    };
    for (const auto& c : cases) {
        choosePrinter(startPrinter(c.printer), c.settings, "some printer", c.emulation);
        // The drawer request carries no body.
        post("iOsmPopCashBox", nullptr);
        waitForPrinterJobs();
        EXPECT_TRUE(find(printer->received(), bytesFromHex(c.bytes)))
            << platform::hexString(printer->received());
        EXPECT_EQ(printer->counters().checkedBlocks, 1);
        // The next round starts a printer of its own in the same member.
        printer->stop();
    }
}

TEST_F(PrintRequests, TwoPrintsReachThePrinterOneAfterTheOther) {
    std::string port = startPrinter(Emulation::Onyx);
    choosePrinter(port, "", "POP10", 1);
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    // Posted without waiting for the first, so that the two jobs really compete for the port.
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();
    auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "receipt printed on " + port), 2)
        << "each print that went through is said";

    Bytes received = printer->received();
    Bytes job = printtest::onyxBlackJob(384, 200);
    auto first = find(received, job);
    ASSERT_TRUE(first);
    // The search starts behind the first match. Searching from the start would find the same job
    // twice, and an interleaved second job would not match at all.
    EXPECT_TRUE(find(received, job, *first + job.size()));
    EXPECT_EQ(printer->counters().checkedBlocks, 2);
}

TEST_F(PrintRequests, BodiesThatHoldNoImageSendNothing) {
    std::string port = startPrinter(Emulation::Onyx);
    choosePrinter(port, "", "POP10", 1);
    // A whole header, then image data that breaks off (the IDAT chunk starts at byte 51 and the
    // file is cut at 80): found only while the rows are read.
    Bytes png = printtest::blackPng(192, 100);
    std::string cut =
        "data:image/png;base64," + platform::base64Encode(Bytes(png.begin(), png.begin() + 80));
    // Each body fails one step later than the one before: 14 characters where the prefix alone has
    // 22, then a character outside the Base64 alphabet, then Base64 that holds no PNG, then a PNG
    // that ends early.
    for (std::string body :
         {std::string("data:image/png"), std::string("data:image/png;base64,QUJ@"),
          std::string("data:image/png;base64,aGVsbG8gd29ybGQh"), cut}) {
        post("iOsmPopImagePrint", body.c_str());
    }
    waitForPrinterJobs();
    // The pictures are refused before the port is opened, so the printer does not even see a
    // connection.
    EXPECT_EQ(printer->counters().dataConnections, 0);
    const std::string refused = "the page's \"iOsmPopImagePrint\" request is refused: the picture";
    std::vector<std::string> outcomes;
    for (const auto& line : log.lines()) {
        // Other log lines are left out, so the comparison covers the refusals, their number and
        // their order.
        if (line.rfind("the page's ", 0) == 0) {
            outcomes.push_back(line);
        }
    }
    EXPECT_EQ(outcomes,
              (std::vector<std::string>{
                  refused + " cannot be read: the image body is shorter than the data URL prefix",
                  refused + " cannot be read: the image body is not Base64",
                  refused + " cannot be read: the image body holds no PNG image",
                  refused + "'s image data breaks off"}));
    auto alert = visibleAlert();
    ASSERT_TRUE(alert) << "the cashier learns that the receipt was not printed";
    EXPECT_EQ(alert->first, "Request refused");
    // Four refusals share one alert: it explains the first and counts the other three.
    EXPECT_EQ(alert->second, "The receipt was not printed. The till page sent a receipt picture "
                             "the till cannot read.\n(and 3 more refused)");
}

TEST_F(PrintRequests, APictureLongerThanTheLimitIsRefusedBeforeItIsPrinted) {
    std::string port = startPrinter(Emulation::Onyx);
    choosePrinter(port, "", "POP10", 1);
    // 1 x 1800 pixels redrawn 384 wide: 691,200 dot rows.
    post("iOsmPopImagePrint", printtest::blackPngDataURL(1, 1800));
    waitForPrinterJobs();
    EXPECT_EQ(printer->counters().dataConnections, 0);
    // At 8 dot rows a millimetre, 691,200 rows are 86,400 mm, or 86.4 m.
    EXPECT_TRUE(log.contains("the page's \"iOsmPopImagePrint\" request is refused: the picture "
                             "would take 86.4 m of paper, more than the limit of 3.0 m"));
    EXPECT_FALSE(log.contains("receipt printed"));
    auto alert = visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->second, "The receipt was not printed. The picture would take 86.4 m of "
                             "paper, more than the limit of 3.0 m.");
    // The alert is answered before the next request, because a refusal that meets an open alert is
    // added to its count, as the test above shows.
    driver.pressAlertButton("OK");
    host.advance(std::chrono::milliseconds(300));

    // The limit is a setting: 200 rows are 25 mm.
    auto& settings = platform::UserDefaults::standardUserDefaults();
    // 200 rows / 8 = 25 mm, so 24 is just too small, while 25 further down lets the same picture
    // through: a length equal to the limit is allowed. Short lengths are written in millimetres,
    // long ones in metres.
    settings.setInteger(24, "longestReceiptMillimetres");
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();
    EXPECT_TRUE(
        log.contains("the picture would take 25 mm of paper, more than the limit of 24 mm"));
    EXPECT_EQ(printer->counters().dataConnections, 0);
    settings.setInteger(25, "longestReceiptMillimetres");
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();
    // These settings outlive the test; a limit left at 25 mm would refuse longer pictures in later
    // ones.
    settings.removeObjectForKey("longestReceiptMillimetres");
    EXPECT_TRUE(log.contains("receipt printed on " + port));
}

TEST_F(PrintRequests, RepeatedSetUpRequestsKeepOneSetUpScreen) {
    auto* navigation = till->navigationController();
    ASSERT_TRUE(navigation);
    for (int i = 0; i < 5; ++i) {
        post("iOsmPopConnect", nullptr);
        host.advance(std::chrono::milliseconds(500));
    }
    ASSERT_EQ(navigation->viewControllers().size(), 2u) << "one set-up screen over the till";
    auto setUp = navigation->viewControllers()[1];
    // Covers the set-up screen with another one, making three. The next request must go back to
    // the existing set-up screen, which leaves two, and not push a second one.
    navigation->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
    post("iOsmPopConnect", nullptr);
    host.advance(std::chrono::milliseconds(500));
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController(), setUp) << "the open one is brought forward";
}

TEST_F(PrintRequests, NoModelNameOpensTheSetUpScreenAndSendsNothing) {
    std::string port = startPrinter(Emulation::Onyx);
    // The empty third argument is the model name. The port is good and a printer listens on it, so
    // the missing name alone sends the merchant to the set-up screen.
    choosePrinter(port, "", "", 1);
    post("iOsmPopCashBox", nullptr);
    waitForPrinterJobs();
    EXPECT_EQ(printer->counters().dataConnections, 0);
    ASSERT_TRUE(till->navigationController());
    // The till page and the set-up screen above it.
    EXPECT_EQ(till->navigationController()->viewControllers().size(), 2u);
}

TEST_F(PrintRequests, AFailedDrawerJobIsShownToTheMerchant) {
    struct Case {
        const char* settings;
        printersim::PrinterConditions conditions;
        const char* message;
    };
    printersim::PrinterConditions offlineAtBegin;
    offlineAtBegin.offlineAtBegin = true;
    printersim::PrinterConditions offline;
    offline.offline = true;
    const Case cases[] = {
        {"", offlineAtBegin, "Printer is offline (BeginCheckedBlock)"},
        // The Wi-Fi port fails the checked block itself: the merchant reads its reason.
        {"WL", offline, "Printer is offline in beginCheckedBlock."},
    };
    for (const Case& c : cases) {
        std::string port = startPrinter(Emulation::Onyx);
        choosePrinter(port, c.settings, "POP10", 1);
        printer->setConditions(c.conditions);
        post("iOsmPopCashBox", nullptr);
        waitForPrinterJobs();
        // The log names the port as well as the reason, while the alert shows the merchant the
        // reason alone.
        EXPECT_TRUE(log.contains("cash drawer not opened through " + port + ": " + c.message));
        ASSERT_TRUE(waitForAlert()) << c.settings;
        EXPECT_EQ(visibleAlert(),
                  std::make_pair(std::string("Printer Error"), std::string(c.message)));
        // An alert left open would be taken for the next case's.
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        printer->stop();
    }
}

struct DisplayCase {
    // Three states: display there, display missing, and, when empty, a printer that does not
    // answer the question.
    std::optional<bool> connected;
    // Null when the text is expected to reach the display and no alert may appear.
    const char* title;
    const char* message;
};

TEST_F(PrintRequests, DisplayTextAsksForTheDisplayFirst) {
    const Bytes query = bytesFromHex("1B 1E 42 41");
    const DisplayCase cases[] = {
        {true, nullptr, nullptr},
        {false, "Failure", "Display Disconnect."},
        // No answer at all: the reply never completes within its second.
        {std::nullopt, "Failure", "Printer Impossible."},
    };
    for (const auto& c : cases) {
        // A new printer for each case, so the bytes searched below come from this case's request.
        choosePrinter(startPrinter(Emulation::Onyx), "", "POP10", 1);
        printersim::PrinterConditions conditions;
        conditions.displayConnected = c.connected;
        printer->setConditions(conditions);
        post("iOsmPopDisplay", "Total 12.50 ?");
        waitForPrinterJobs();

        Bytes received = printer->received();
        auto asked = find(received, query);
        ASSERT_TRUE(asked) << platform::hexString(received);
        auto frame = find(received, bytesFromHex("1B 1D 42 40"));
        if (c.title) {
            EXPECT_FALSE(frame) << "no display bytes for a missing display";
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(visibleAlert(), std::make_pair(std::string(c.title), std::string(c.message)));
            ASSERT_TRUE(driver.pressAlertButton("OK"));
        } else {
            ASSERT_TRUE(frame);
            // The frame must come after the question, as the answer decides whether it may be
            // sent.
            EXPECT_GT(*frame, *asked);
            Bytes text = platform::bytesOf("Total 12.50 ?");
            // The text is sent as a field of 40 bytes: these 13 characters are followed by 27
            // zeros. Searching from the frame ties the text to it.
            text.resize(40, 0);
            EXPECT_TRUE(find(received, text, *frame)) << "the question mark stays 3F";
            EXPECT_FALSE(visibleAlert());
        }
        printer->stop();
    }
}

TEST_F(PrintRequests, DisplayTextWithNoPrinterSaysThePortDidNotOpen) {
    choosePrinter("TCP:127.0.6.7", "", "POP10", 1);
    post("iOsmPopDisplay", "Hello");
    waitForPrinterJobs();
    ASSERT_TRUE(waitForAlert());
    // The send itself reports this failure with an empty message, as the outcome table shows; the
    // text the cashier reads is added on the way to the alert.
    EXPECT_EQ(visibleAlert(), std::make_pair(std::string("Fail to Open Port"),
                                             portOpenFailureMessage("TCP:127.0.6.7")));
    // Answered, the alert lets go of what it kept for the retry.
    ASSERT_TRUE(driver.pressAlertButton("OK"));
}

// The send operation's outcome table, against the scripted printer.
class SendOutcomes : public PrintRoad {
protected:
    // Collects the callback's three values in one outcome. The callback writes to a local by
    // reference, so the send has to call it before it returns; comparing the returned flag with
    // the reported success checks that both tell the same story.
    SendOutcome send(const std::string& port, const Bytes& commands,
                     const std::string& settings = "") {
        SendOutcome outcome;
        bool flag = Communication::sendCommandsChecked(
            commands, port, settings, 10000,
            [&](bool success, const std::string& title, const std::string& message) {
                outcome = {success, title, message};
            });
        EXPECT_EQ(flag, outcome.success);
        return outcome;
    }
    void TearDown() override {
        // The limits belong to Communication and not to the fixture, so a shortened one would stay
        // in force for later tests.
        Communication::setLimits({});
        PrintRoad::TearDown();
    }
};

TEST_F(SendOutcomes, EachSituationEndsInItsRow) {
    struct Case {
        const char* name;
        const char* settings;
        // Sets the printer's conditions for the case; an empty body leaves it working normally.
        std::function<void(printersim::PrinterConditions&)> script;
        SendOutcome expected;
    };
    const Case cases[] = {
        {"offline at begin",
         "",
         [](auto& c) { c.offlineAtBegin = true; },
         {false, "Printer Error", "Printer is offline (BeginCheckedBlock)"}},
        {"offline at end",
         "",
         [](auto& c) { c.offlineAtEnd = true; },
         {false, "Printer Error", "Printer is offline (EndCheckedBlock)"}},
        {"success", "", [](auto&) {}, {true, "Send Commands", "Success"}},
        // The Wi-Fi port fails the checked block itself; its reason is the message.
        {"Wi-Fi printer offline at begin",
         "WL",
         [](auto& c) { c.offline = true; },
         {false, "Printer Error", "Printer is offline in beginCheckedBlock."}},
        {"Wi-Fi printer offline at end",
         "WL",
         [](auto& c) { c.offlineAtEnd = true; },
         {false, "Printer Error", "Printer is offline in endCheckedBlock."}},
        {"Wi-Fi success", "WL", [](auto&) {}, {true, "Send Commands", "Success"}},
    };
    // One small job serves for all rows, since the outcome depends on the printer's state and the
    // port settings, not on the bytes.
    Bytes drawer = CashDrawerFunctions::makeDrawerOpenCommands(PortavoExtEmulationOnyxPRNT, 0);
    for (const auto& c : cases) {
        std::string port = startPrinter(Emulation::Onyx);
        printersim::PrinterConditions conditions;
        c.script(conditions);
        printer->setConditions(conditions);
        SendOutcome outcome = send(port, drawer, c.settings);
        EXPECT_EQ(outcome.success, c.expected.success) << c.name;
        EXPECT_EQ(outcome.title, c.expected.title) << c.name;
        EXPECT_EQ(outcome.message, c.expected.message) << c.name;
        printer->stop();
    }
    // Nothing listens on this address. The port does not open, and the message stays empty because
    // there is no printer to give a reason.
    SendOutcome absent = send("TCP:127.0.6.16", drawer);
    EXPECT_EQ(absent.title, "Fail to Open Port");
    EXPECT_EQ(absent.message, "");
}

TEST_F(SendOutcomes, AStalledPrinterTimesTheWriteOutAndTheNextJobGoesThrough) {
    Communication::Limits limits;
    // A short limit keeps the test from waiting long for the timeout it wants to see.
    limits.writeTimeLimit = std::chrono::seconds(2);
    Communication::setLimits(limits);
    std::string port = startPrinter(Emulation::Onyx);
    // Far more than the socket buffers hold, so the write has to wait for the printer.
    Bytes job = printtest::onyxBlackJob(384, 100000);
    // Once the job's bytes flow the checked block has begun; the printer stops reading there,
    // by itself, so the stall cannot come too late for a fast transfer.
    printersim::PrinterConditions stalling;
    stalling.stallAfterBytes = 200000;
    printer->setConditions(stalling);
    // Returns once the write has run into the two-second limit, with the printer still stalled.
    SendOutcome outcome = send(port, job);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.title, "Printer Error");
    EXPECT_EQ(outcome.message, "Write port timed out");

    // The stall has to be lifted before the wait below: a printer that does not read would not get
    // to the end of the old connection.
    printer->setConditions({});
    // The printer first works through what the stalled job left in its buffers; the next job
    // is about the port being free, not about how fast the printer catches up.
    ASSERT_TRUE(printer->waitUntil(
        [](const auto& c) { return c.dataConnectionsClosed == c.dataConnections; },
        std::chrono::seconds(60)));
    Bytes drawer = CashDrawerFunctions::makeDrawerOpenCommands(PortavoExtEmulationOnyxPRNT, 0);
    // If the timed-out job still held the port, this one could not open it, so its success shows
    // that the failure path released it.
    EXPECT_TRUE(send(port, drawer).success) << "the stalled job let go of the port";
}

} // namespace
