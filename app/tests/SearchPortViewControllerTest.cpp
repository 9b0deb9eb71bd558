/*
 * Takes the printer set-up screen from the page's iOsmPopConnect message to a stored printer,
 * answering each alert by its button title. The interface question leads either to a typed port
 * name and settings or to a search, which some cases replace through setSearch and others run for
 * real inside a network namespace. Every step has to follow the alert before it, and alertTitle
 * doubles as the wait that lets the screen settle in between. Results are read from the navigation
 * depth, the AppDelegate values and the settings file, and in two cases from a print that reaches
 * the simulated printer.
 */
#include "app/SearchPortViewController.h"
#include "app/tests/PrintRoad.h"
#include "app/tests/PrintTestImages.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "printer-port/tests/NetworkNamespaces.h"

#include <atomic>

using printerport::PortInfo;
using printersim::Emulation;
using namespace platform::ui;

namespace {

using platform::ui::test::By;

// Has to agree with the text the screen draws: it is looked for after an empty search and must be
// gone once a printer is listed.
constexpr const char* kEmptyListHint =
    "No printers listed. Search for printers with the refresh button at the top right.";

class SetUpScreen : public printtest::PrintRoad {
protected:
    void TearDown() override {
        // The replaced search is static and outlives the case, while the lambdas put there hold
        // references to the case's local variables, so it is reset after each case.
        SearchPortViewController::setSearch({});
        PrintRoad::TearDown();
    }

    // Lets fades and pushes finish and returns the title of the alert on screen ("" for none).
    std::string alertTitle() {
        // Five steps of 300 ms give the screen 1.5 seconds in all before the alert is looked up.
        for (int i = 0; i < 5; ++i) {
            host.advance(std::chrono::milliseconds(300));
        }
        auto* alert = driver.visibleAlert();
        return alert ? alert->title() : "";
    }
    // Null while another controller is on top, for example the till once the set-up screen has
    // gone.
    std::shared_ptr<SearchPortViewController> screen() {
        auto* navigation = till->navigationController();
        return std::dynamic_pointer_cast<SearchPortViewController>(navigation->topViewController());
    }
    size_t stackDepth() {
        // Called for its wait, not its title, so that a push or pop under way ends before the
        // count. A depth of 1 is the till alone, 2 the till with the set-up screen on it.
        alertTitle();
        return till->navigationController()->viewControllers().size();
    }
    Button* refreshButton() { return till->navigationController()->navigationBar().rightButton(); }
    // The search runs off the main queue; its printers come back to the main queue.
    bool searchFinished() {
        // A blind that is down is taken as a finished search, so the answered alert first gets its
        // time to close and start the search.
        alertTitle();
        return host.runUntil([&] { return screen() && !screen()->blind(); },
                             std::chrono::seconds(30));
    }
    // Expects all six printer settings at once. In the cases here emulation 1 goes with mPOP and 4
    // with BSC10, and polarity is false after "Low when Open".
    void stored(const char* portName, const char* portSettings, const char* modelName,
                const char* macAddress, long emulation, bool polarity) {
        EXPECT_EQ(AppDelegate::getPortName(), portName);
        EXPECT_EQ(AppDelegate::getPortSettings(), portSettings);
        EXPECT_EQ(AppDelegate::getModelName(), modelName);
        EXPECT_EQ(AppDelegate::getMacAddress(), macAddress);
        EXPECT_EQ(AppDelegate::getEmulation(), emulation);
        EXPECT_EQ(AppDelegate::getCashDrawerOpenActiveHigh(), polarity);
        // A second UserDefaults on the same file shows what has reached the disk, not just what
        // the running app holds in memory.
        platform::UserDefaults reread(dir / "settings.json");
        EXPECT_EQ(reread.stringForKey("portName"), portName) << "stored at once";
    }
};

TEST_F(SetUpScreen, AManualEntryIsStoredAndTheNextPrintGoesThere) {
    std::string port = startPrinter(Emulation::Onyx);
    post("iOsmPopConnect", nullptr);
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("Manual"));
    ASSERT_EQ(alertTitle(), "Please enter the port name.");
    // The typed port is the simulated printer's own, so the print at the end gets there only if
    // this entry was stored and used.
    ASSERT_TRUE(driver.typeInAlertField(0, port));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    ASSERT_EQ(alertTitle(), "Please enter the port settings.");
    ASSERT_TRUE(driver.typeInAlertField(0, "9100"));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    ASSERT_EQ(alertTitle(), "Confirm.");
    ASSERT_TRUE(driver.pressAlertButton("mPOP"));

    EXPECT_EQ(stackDepth(), 1u) << "the screen has gone";
    // mPOP brings no question about the cash drawer: emulation 1 and active high follow from the
    // choice. A typed entry has no MAC address, so that stays empty.
    stored(port.c_str(), "9100", "mPOP", "", 1, true);

    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    // Printing is a queued job, so the counters and the receipt are read only after the queue has
    // finished. The 100-row picture takes up 200 rows on the receipt.
    waitForPrinterJobs();
    EXPECT_EQ(printer->counters().checkedBlocks, 1);
    EXPECT_EQ(printer->receipt().height(), 200);
}

TEST_F(SetUpScreen, AnEmptyPortNameIsAskedAgain) {
    AppDelegate::setPortName("TCP:127.0.6.99");
    post("iOsmPopConnect", nullptr);
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("Manual"));
    ASSERT_EQ(alertTitle(), "Please enter the port name.");
    auto field = driver.visibleAlert()->textFields().at(0);
    EXPECT_EQ(field->text(), "TCP:127.0.6.99") << "prefilled with the stored port";
    // Clearing the prefilled text makes the entry empty; OK must then bring the same question back
    // with a message and not go on to the port settings.
    field->setText("");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    ASSERT_EQ(alertTitle(), "Please enter the port name.");
    EXPECT_EQ(driver.visibleAlert()->message(), "Fill in the port name.");
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    EXPECT_EQ(stackDepth(), 1u);
    // The port name was set by the case itself, so the model name, which it never sets, shows that
    // cancelling wrote nothing.
    EXPECT_EQ(AppDelegate::getModelName(), "") << "nothing stored";
}

TEST_F(SetUpScreen, AFoundPrinterIsMarkedConfirmedAndAskedItsPolarity) {
    // A plain vector filled by the search off the main queue; it is read here only after
    // searchFinished.
    std::vector<std::optional<std::string>> targets;
    // Starts as true, so the later check for false also fails if the search never recorded its
    // queue.
    std::atomic<bool> searchedOnTheMainQueue{true};
    std::atomic<bool> searchStarted{false};
    // Holds the replaced search open, so that the screen can be examined in the middle of it.
    platform::Semaphore release;
    SearchPortViewController::setSearch([&](const std::optional<std::string>& target) {
        targets.push_back(target);
        searchedOnTheMainQueue = platform::mainQueue().isCurrent();
        // Set after the target and the queue are recorded and just before the wait: once it is
        // seen, the search is held.
        searchStarted = true;
        release.wait();
        return std::vector<PortInfo>{
            {"TCP:127.0.6.21", "00:11:62:0a:bc:de", "TSP143IIIW (STR_T-001)"},
            {"TCP:127.0.6.22", "", "Other maker"},
        };
    });
    // The stored printer equals the first search result, whose row is therefore expected to carry
    // the checkmark.
    AppDelegate::setPortName("TCP:127.0.6.21");
    AppDelegate::setModelName("TSP143IIIW (STR_T-001)");
    AppDelegate::setMacAddress("00:11:62:0a:bc:de");
    post("iOsmPopConnect", nullptr);
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("LAN"));

    // The search is under way and the main queue goes on: the blind is up, the back button
    // hidden, refresh disabled, and the spinner turns.
    EXPECT_EQ(alertTitle(), "") << "the interface question has gone";
    ASSERT_TRUE(host.runUntil([&] { return searchStarted.load(); }));
    auto searching = screen();
    EXPECT_TRUE(searching->blind());
    EXPECT_FALSE(searching->blindView()->isHidden());
    EXPECT_FALSE(searching->navigationItem().rightBarButtonItem()->isEnabled());
    auto* spinner = searching->activityIndicatorView();
    EXPECT_TRUE(spinner->isAnimating());
    // The phase is compared across 250 ms because isAnimating alone would also be true of a
    // spinner that stands still.
    int phase = spinner->phase();
    host.advance(std::chrono::milliseconds(250));
    EXPECT_NE(spinner->phase(), phase) << "the spinner animates while the search runs";
    release.signal();
    ASSERT_TRUE(searchFinished());
    EXPECT_FALSE(searchedOnTheMainQueue);
    EXPECT_EQ(alertTitle(), "");
    // LAN searches for the "TCP:" ports, and a single entry shows that the search ran once.
    ASSERT_EQ(targets, std::vector<std::optional<std::string>>{std::string("TCP:")});

    auto setUp = screen();
    ASSERT_TRUE(setUp);
    EXPECT_FALSE(setUp->blind());
    auto* table = setUp->tableView();
    EXPECT_EQ(table->headerLabelForSection(0)->text(), "List");
    auto* first = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
    auto* second = table->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->accessoryType(), TableViewCellAccessoryType::Checkmark);
    // The detail line is the port name with the MAC address in brackets; the second printer has no
    // MAC address and shows the port name alone.
    EXPECT_EQ(first->detailTextLabel()->text(), "TCP:127.0.6.21 (00:11:62:0a:bc:de)");
    EXPECT_EQ(second->detailTextLabel()->text(), "TCP:127.0.6.22");

    ASSERT_TRUE(driver.tap(*second));
    // The checkmark moves with the tap itself, before the question about the printer is answered.
    EXPECT_EQ(second->accessoryType(), TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(first->accessoryType(), TableViewCellAccessoryType::None);
    ASSERT_EQ(alertTitle(), "Confirm.");
    EXPECT_EQ(driver.visibleAlert()->message(), "What is your printer?");
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    EXPECT_EQ(stackDepth(), 2u) << "the screen stays";

    ASSERT_TRUE(driver.tap(*table->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
    ASSERT_EQ(alertTitle(), "Confirm.");
    // This model name leads to a yes-or-no question, where "Other maker" got the open one. NO goes
    // on to the choice of printers, and BSC10 there to the cash drawer question.
    EXPECT_EQ(driver.visibleAlert()->message(), "Is your printer TSP100?");
    ASSERT_TRUE(driver.pressAlertButton("NO"));
    ASSERT_EQ(alertTitle(), "Confirm.");
    ASSERT_TRUE(driver.pressAlertButton("BSC10"));
    ASSERT_EQ(alertTitle(), "Select CashDrawer Open Status.");
    ASSERT_TRUE(driver.pressAlertButton("Low when Open"));

    EXPECT_EQ(stackDepth(), 1u);
    // The model name stays as the search found it; the choice of BSC10 shows in "escpos" and 4,
    // and "Low when Open" in false.
    stored("TCP:127.0.6.21", "escpos", "TSP143IIIW (STR_T-001)", "00:11:62:0a:bc:de", 4, false);
}

TEST_F(SetUpScreen, FindsAPrinterByEthernetDiscoveryAndTheNextPrintGoesThere) {
    if (geteuid() != 0 || !printerport::test::run("ip -V")) {
        GTEST_SKIP() << "needs root and the ip tool to make network namespaces";
    }
    printerport::test::NetworkNamespaces ns;
    ASSERT_TRUE(ns.ready()) << "could not set up the network namespaces";
    // A socket stays in the network namespace it was opened in, so a simulator started in here
    // keeps answering from the printer's network.
    ns.inside(ns.printer(), [&] {
        printersim::PrinterSimConfig config;
        config.address = "10.77.0.2";
        config.discoveryBind = "0.0.0.0";
        config.printerModel = "POP10 (STR-001)";
        printer = std::make_unique<printersim::PrinterSim>(config);
        ASSERT_TRUE(printer->start().ok());
    });
    // The till, its printer job queue included, lives in the client's network from here on.
    int fd = open(("/var/run/netns/" + ns.client()).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // setns moves the calling thread only, and threads it starts later inherit the new network, so
    // the move comes before anything that searches or prints.
    ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
    close(fd);

    // No search is put in place here: the printer has to be found over the network between the two
    // namespaces.
    post("iOsmPopConnect", nullptr);
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("LAN"));
    ASSERT_TRUE(searchFinished());
    EXPECT_EQ(alertTitle(), "");
    auto* table = screen()->tableView();
    ASSERT_EQ(screen()->cellArray().size(), 1u);
    auto* cell = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "POP10 (STR-001)");
    // The address is the one configured above; the MAC address is not set there and comes from the
    // simulator.
    EXPECT_EQ(cell->detailTextLabel()->text(), "TCP:10.77.0.2 (00:11:62:0a:bc:de)");
    ASSERT_TRUE(driver.tap(*cell));
    ASSERT_EQ(alertTitle(), "Confirm.");
    EXPECT_EQ(driver.visibleAlert()->message(), "Is your printer mPOP?");
    ASSERT_TRUE(driver.pressAlertButton("YES"));
    EXPECT_EQ(stackDepth(), 1u);
    // YES to mPOP stores the same emulation and polarity as choosing mPOP by hand, with empty port
    // settings and the found MAC address.
    stored("TCP:10.77.0.2", "", "POP10 (STR-001)", "00:11:62:0a:bc:de", 1, true);

    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();
    EXPECT_EQ(printer->counters().checkedBlocks, 1);
    EXPECT_EQ(printer->receipt().height(), 200);
}

TEST_F(SetUpScreen, OffersEveryInterfaceThisBuildCanSearch) {
    std::vector<std::optional<std::string>> targets;
    SearchPortViewController::setSearch([&](const std::optional<std::string>& target) {
        targets.push_back(target);
        return std::vector<PortInfo>{{"TCP:127.0.6.23", "", "POP10"}};
    });
    post("iOsmPopConnect", nullptr);
    ASSERT_EQ(alertTitle(), "Select Interface.");
    // Compared as a whole list, so a missing, added or reordered button fails.
    EXPECT_EQ(driver.visibleAlert()->buttonTitles(),
              (std::vector<std::string>{"Cancel", "LAN", "Bluetooth", "Bluetooth Low Energy", "USB",
                                        "All", "Manual"}));
    ASSERT_TRUE(driver.pressAlertButton("All"));
    ASSERT_TRUE(searchFinished());
    // "All" passes no target at all, where "LAN" passes "TCP:".
    EXPECT_EQ(targets, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(screen()->cellArray().size(), 1u);
    // Refresh starts again from the interface question, and a manual entry can be made from a
    // screen that already lists printers.
    ASSERT_TRUE(driver.tap(*refreshButton()));
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("Manual"));
    EXPECT_EQ(alertTitle(), "Please enter the port name.");
}

TEST_F(SetUpScreen, TheListOfTheLastSearchIsClearedWhileTheNextRuns) {
    std::atomic<int> searches{0};
    platform::Semaphore release;
    SearchPortViewController::setSearch([&](const std::optional<std::string>&) {
        // Only the second search is held; the first has to finish to fill the list that the second
        // must clear.
        if (++searches == 2) {
            release.wait();
        }
        return std::vector<PortInfo>{{"TCP:127.0.6.24", "", "POP10"}};
    });
    post("iOsmPopConnect", nullptr);
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("LAN"));
    ASSERT_TRUE(searchFinished());
    ASSERT_EQ(screen()->tableView()->visibleCells().size(), 1u);

    ASSERT_TRUE(driver.tap(*refreshButton()));
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("LAN"));
    EXPECT_EQ(alertTitle(), "");
    // With the count at 2 the second search is running and cannot return before the signal, so the
    // checks below see the screen in mid-search.
    ASSERT_TRUE(host.runUntil([&] { return searches == 2; }));
    EXPECT_EQ(screen()->tableView()->numberOfRowsInSection(0), 0);
    // Checked besides the row count, since cells drawn for the first search could still be on
    // screen with no rows left.
    EXPECT_TRUE(screen()->tableView()->visibleCells().empty());
    EXPECT_FALSE(host.snapshotPNG().empty()) << "the screen draws while the search runs";
    release.signal();
    ASSERT_TRUE(searchFinished());
    EXPECT_EQ(screen()->tableView()->visibleCells().size(), 1u);
}

TEST_F(SetUpScreen, ASearchThatFindsNothingSaysSo) {
    SearchPortViewController::setSearch(
        [](const std::optional<std::string>&) { return std::vector<PortInfo>{}; });
    post("iOsmPopConnect", nullptr);
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("LAN"));
    ASSERT_TRUE(searchFinished());
    ASSERT_EQ(alertTitle(), "No printers found.");
    // Only the word is looked for, which leaves the rest of the message free to change.
    EXPECT_NE(driver.visibleAlert()->message().find("refresh"), std::string::npos);
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(alertTitle(), "");
    EXPECT_EQ(stackDepth(), 2u) << "the screen stays for another search";
    EXPECT_TRUE(screen()->cellArray().empty());
    EXPECT_TRUE(driver.find(By::text(kEmptyListHint))) << "the empty list says what to do";

    // The screen stays up while its search is replaced, so the next refresh must use the new one.
    SearchPortViewController::setSearch([](const std::optional<std::string>&) {
        return std::vector<PortInfo>{{"TCP:127.0.6.24", "", "POP10"}};
    });
    ASSERT_TRUE(driver.tap(*refreshButton()));
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("LAN"));
    ASSERT_TRUE(searchFinished());
    EXPECT_EQ(screen()->tableView()->visibleCells().size(), 1u);
    EXPECT_FALSE(driver.find(By::text(kEmptyListHint))) << "a listed printer needs no hint";
}

TEST_F(SetUpScreen, ALanSearchWithoutANetworkInterfaceSaysSo) {
    if (geteuid() != 0 || !printerport::test::run("ip -V")) {
        GTEST_SKIP() << "needs root and the ip tool to make a network namespace";
    }
    // The process id keeps test programs that run side by side from sharing a namespace.
    std::string name = "till-none-" + std::to_string(getpid());
    ASSERT_TRUE(printerport::test::run("ip netns add " + name));
    // The loopback of a new namespace is down until it is brought up.
    printerport::test::NetworkNamespaces::ip(name, "link set lo up");
    // The till, and so the screen's search, lives in a network with only the loopback.
    int fd = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
    close(fd);
    // This removes only the name; the namespace itself lasts as long as a process is in it, so
    // nothing is left behind after the test program ends.
    printerport::test::run("ip netns del " + name);

    post("iOsmPopConnect", nullptr);
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("LAN"));
    ASSERT_TRUE(searchFinished());
    // A different alert from "No printers found.", which is for a search that ran and came back
    // empty.
    EXPECT_EQ(alertTitle(), "No network interface.");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(stackDepth(), 2u);
}

TEST_F(SetUpScreen, CancellingTheInterfaceQuestionLeavesNoScreenBehind) {
    post("iOsmPopConnect", nullptr);
    ASSERT_EQ(alertTitle(), "Select Interface.");
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    EXPECT_EQ(stackDepth(), 1u);
    // The till has no navigation bar, so going back must hide the one shown for the set-up screen
    // as well as remove the screen.
    EXPECT_TRUE(till->navigationController()->isNavigationBarHidden());
}

} // namespace
