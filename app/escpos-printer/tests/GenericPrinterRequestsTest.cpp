/*
 * Plays the till page's part: sends named messages to the request handler and checks what comes
 * out on simulated Bluetooth printers. Three results are watched: the calls made back to the page,
 * the refusals, and the bytes written to characteristic 2AF1. Time moves only when a test advances
 * the loop, so the one-second print deadline can be checked to the hundredth. Printers stay
 * unlisted until a test makes them advertise.
 */
#include "app/escpos-printer/GenericPrinterRequests.h"
#include "app/escpos-printer/tests/KitFixture.h"
#include "app/tests/PrintTestImages.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/OutsideText.h"

using platform::Bytes;
using platform::seconds;

namespace {

class GenericPrinterRequestsTest : public KitFixture {
protected:
    // Declared before requests, as is refusals, so that both exist before the callbacks that fill
    // them and are destroyed after the handler.
    std::vector<std::string> pageCalls;
    std::vector<std::string> refusals;
    std::shared_ptr<GenericPrinterRequests> requests = GenericPrinterRequests::create(
        sdk,
        [this](const std::string& function, const std::vector<std::string>& args) {
            // Rebuilds the call as script text, quoting each argument: the function addPrinter
            // with 0 and A becomes "addPrinter('0','A');".
            std::string call = function + "(";
            for (size_t i = 0; i < args.size(); ++i) {
                call += (i ? ",'" : "'") + args[i] + "'";
            }
            pageCalls.push_back(call + ");");
        },
        [this](const std::string& name, const std::string& why, const std::string& cashier) {
            // Joins the technical reason and the cashier's text with a bar, so one comparison
            // checks both.
            refusals.push_back(name + ": " + why + " | " + cashier);
        });
    std::shared_ptr<platform::bluetooth::SimulatedPeripheral> a = addPrinter("A-ID", "A");
    std::shared_ptr<platform::bluetooth::SimulatedPeripheral> b = addPrinter("B-ID", "B");
    std::shared_ptr<platform::bluetooth::SimulatedPeripheral> c = addPrinter("C-ID", "C");

    // The router's part: the deadline is taken when the message arrives.
    void message(const std::string& name, const std::string& body) {
        // Expects the handler to accept the message, so a name that it does not own must be sent
        // through handle() directly.
        EXPECT_TRUE(requests->handle(name, body, GenericPrinterRequests::deadlineForArrivalNow()));
        loop.runPending();
    }
    // Printer A advertises twice in each round, so even a single round contains a duplicate.
    void advertiseAll(int times) {
        for (int i = 0; i < times; ++i) {
            a->advertise();
            b->advertise();
            a->advertise();
            c->advertise();
        }
        loop.runPending();
    }
};

TEST_F(GenericPrinterRequestsTest, GetPrintersListsEachPrinterOnceInTheOrderFound) {
    message("printSelect", "GETPRINTERS");
    advertiseAll(3);
    EXPECT_EQ(pageCalls, (std::vector<std::string>{"addPrinter('0','A');", "addPrinter('1','B');",
                                                   "addPrinter('2','C');"}));
    EXPECT_EQ(requests->detectedPrinters().size(), 3u);

    // Asking again clears the list: C, which had number 2, is the only one to advertise now and
    // gets 0.
    message("printSelect", "GETPRINTERS");
    c->advertise();
    loop.runPending();
    EXPECT_EQ(pageCalls.back(), "addPrinter('0','C');") << "a new list starts at 0";
}

TEST_F(GenericPrinterRequestsTest, PrintSelectConnectsTheChosenPrinterAndPrintsOnIt) {
    message("printSelect", "GETPRINTERS");
    advertiseAll(1);
    // The number is the place in the list, counted from 0, so 1 picks B.
    message("printSelect", "1");
    EXPECT_TRUE(requests->btprinterConnected());
    EXPECT_EQ(b->connectionCount(), 1);
    EXPECT_EQ(a->connectionCount(), 0);

    message("printHandler", "Hi");
    EXPECT_EQ(hexWrites(*b), (std::vector<std::string>{"48 69", "0A", "1B 4A 28"}))
        << "printed at once, once a printer was chosen";
    EXPECT_TRUE(a->writes("2AF1").empty());
}

TEST_F(GenericPrinterRequestsTest,
       PrintBeforeAnyChoiceConnectsTheFirstFoundAndPrintsAtTheDeadline) {
    message("printHandler", "Hello");
    // The print has already started a search, so no GETPRINTERS is needed. At 0.4 s the first
    // advertisement connects A, yet the data still waits for the deadline.
    loop.advance(seconds(0.4));
    advertiseAll(2);
    EXPECT_EQ(a->connectionCount(), 1);
    EXPECT_EQ(b->connectionCount() + c->connectionCount(), 0) << "later printers are only listed";
    EXPECT_EQ(requests->detectedPrinters().size(), 3u);

    // 0.4 + 0.59 = 0.99 s, just short of the deadline; the last 0.01 s reaches it.
    loop.advance(seconds(0.59));
    EXPECT_TRUE(a->writes("2AF1").empty()) << "not before 1.0 s after the message";
    loop.advance(seconds(0.01));
    EXPECT_EQ(hexWrites(*a), (std::vector<std::string>{"48 65 6C 6C 6F", "0A", "1B 4A 28"}));
}

TEST_F(GenericPrinterRequestsTest, TwoEarlyPrintsEachKeepTheirOwnDeadline) {
    message("printHandler", "one");
    loop.advance(seconds(0.5));
    message("printHandler", "two");
    advertiseAll(1);
    // The clock now stands at 1.0 s, which is due time for "one" only. "two" arrived at 0.5 s and
    // is due at 1.5 s.
    loop.advance(seconds(0.5));
    EXPECT_EQ(hexWrites(*a).front(), "6F 6E 65");
    EXPECT_EQ(a->writes("2AF1").size(), 3u);
    loop.advance(seconds(0.5));
    // Each text makes three pieces, so index 3 is the first piece of the second print.
    EXPECT_EQ(hexWrites(*a)[3], "74 77 6F");
}

TEST_F(GenericPrinterRequestsTest, ImagesPrintRedrawn384Wide) {
    message("printSelect", "GETPRINTERS");
    advertiseAll(1);
    message("printSelect", "0");
    message("printImageKKMoon", printtest::blackPngDataURL(192, 2));
    auto writes = a->writes("2AF1");
    // Redrawn from 192 x 2 to 384 x 4, the picture takes 1 + 4 + 1 + 1 writes. The row header then
    // carries 384 / 8 = 48 bytes, which is 30 hex.
    ASSERT_EQ(writes.size(), 7u) << "line feed, 4 rows, line feed, feed";
    EXPECT_EQ(platform::hexString(Bytes(writes[1].begin(), writes[1].begin() + 8)),
              "1D 76 30 00 30 00 01 00");
}

TEST_F(GenericPrinterRequestsTest, BadImageBodiesPrintNothingAndAreRefused) {
    message("printSelect", "GETPRINTERS");
    advertiseAll(1);
    message("printSelect", "0");
    const std::string unreadable = " | The till page sent a receipt picture the till cannot read.";
    // The cases fail at successive stages: no complete Base64 marker, a character outside the
    // Base64 alphabet, valid Base64 that is no picture, and a real picture that is too long. The
    // last is 1 x 1800, which at 384 wide becomes 691200 rows, or 86400 mm at 8 rows to the
    // millimetre.
    const std::vector<std::pair<std::string, std::string>> bodies = {
        {"data:image/png;base6", "printImageKKMoon: the body holds no image" + unreadable},
        {"data:image/png;base64,QU!J",
         "printImageKKMoon: the image is not valid Base64" + unreadable},
        {"data:image/png;base64," + platform::base64Encode(platform::bytesOf("not a png")),
         "printImageKKMoon: the body is not an image" + unreadable},
        {printtest::blackPngDataURL(1, 1800),
         "printImageKKMoon: the picture would take 86.4 m of paper, more than the limit of 3.0 m"
         " | The picture would take 86.4 m of paper, more than the limit of 3.0 m."},
    };
    for (const auto& [body, refusal] : bodies) {
        // Emptied for each body, so the comparison also proves that one message causes a single
        // refusal.
        refusals.clear();
        message("printImageKKMoon", body);
        EXPECT_EQ(refusals, std::vector<std::string>{refusal}) << body;
    }
    EXPECT_TRUE(a->writes("2AF1").empty());
}

TEST_F(GenericPrinterRequestsTest, ABadChoiceIsRefused) {
    message("printSelect", "GETPRINTERS");
    advertiseAll(1);
    // The list holds 0 to 2, so "3" is the first number past its end. "1x" and "1\n2" begin with a
    // valid number and must be refused whole, not read as 1.
    for (const char* body : {"abc", "-1", "3", "1x", "", "1\n2"}) {
        refusals.clear();
        message("printSelect", body);
        EXPECT_EQ(refusals,
                  std::vector<std::string>{
                      "printSelect: no listed printer has the number " +
                      platform::quotedForConsole(body) +
                      " | The till page chose a Bluetooth printer that is not in the list."})
            << body;
    }
    EXPECT_FALSE(requests->btprinterConnected());
    // A refused choice must not fall back to connecting some other printer.
    EXPECT_EQ(a->connectionCount() + b->connectionCount() + c->connectionCount(), 0);
}

TEST_F(GenericPrinterRequestsTest, AfterTheFirstConnectionPrintsRunAtOnceEvenWithThePrinterGone) {
    message("printSelect", "GETPRINTERS");
    advertiseAll(1);
    message("printSelect", "2");
    c->setInRange(false);
    loop.runPending();
    // The clock is not advanced, so the refusal shows that the one-second wait no longer applies
    // after a first connection.
    message("printHandler", "gone");
    EXPECT_EQ(refusals,
              std::vector<std::string>{"printHandler: no Bluetooth printer is connected | "
                                       "No Bluetooth printer is connected."});
    // Coming back into range is enough to reconnect; the page does not choose again.
    c->setInRange(true);
    loop.runPending();
    message("printHandler", "back");
    // The first bytes written are "back", so the refused print was dropped and not held for later.
    EXPECT_EQ(hexWrites(*c).front(), "62 61 63 6B");
}

TEST_F(GenericPrinterRequestsTest, APrintWithNoPrinterFoundByItsDeadlineIsRefused) {
    // With the radio off nothing can be found, so the print has to wait out its full second before
    // it is refused.
    radio->setPowered(false);
    loop.runPending();
    message("printImageKKMoon", printtest::blackPngDataURL(192, 2));
    loop.advance(seconds(1.0));
    EXPECT_EQ(refusals, std::vector<std::string>{"printImageKKMoon: no Bluetooth printer is "
                                                 "connected | No Bluetooth printer is connected."});
}

TEST_F(GenericPrinterRequestsTest, PowerOffAndOnReconnectsTheChosenPrinter) {
    message("printSelect", "GETPRINTERS");
    advertiseAll(1);
    message("printSelect", "1");
    radio->setPowered(false);
    loop.runPending();
    radio->setPowered(true);
    loop.runPending();
    // One connection from the choice and one after power returns, with no second choice from the
    // page.
    EXPECT_EQ(b->connectionCount(), 2);
    message("printHandler", "on");
    EXPECT_EQ(hexWrites(*b).front(), "6F 6E");
}

TEST_F(GenericPrinterRequestsTest, OtherMessagesAreNotOurs) {
    // False tells the caller that the message was not taken. This bypasses the message() helper,
    // which expects true.
    EXPECT_FALSE(
        requests->handle("iOsmPopCashBox", "", GenericPrinterRequests::deadlineForArrivalNow()));
}

} // namespace
