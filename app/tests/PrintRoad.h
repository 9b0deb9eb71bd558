#pragma once

#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "app/ViewController.h"
#include "app/tests/TestDoubles.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/Driver.h"
#include "tools/printer-sim/PrinterSim.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace printtest {

// The till as a merchant has it: the web till screen in a headless window, the stored printer
// settings in a settings file of the test's own, and a simulated network printer on a loopback
// address of its own (the port layer speaks to fixed ports, so every printer, in this run or
// in one beside it, takes a fresh address).
class PrintRoad : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulated printer and returns its port name.
    std::string startPrinter(printersim::Emulation emulation);
    // Stores a chosen printer as the set-up screen would.
    void choosePrinter(const std::string& portName, const std::string& portSettings,
                       const std::string& modelName, long emulation);
    // Posts a page message as the web view would.
    void post(const std::string& name, const nlohmann::json& body);
    // Waits until every printer job queued so far has run.
    void waitForPrinterJobs();
    // The title and message of the alert on screen, after running what is pending.
    std::optional<std::pair<std::string, std::string>> visibleAlert();
    bool waitForAlert();

    platform::test::TempDir dir;
    std::unique_ptr<platform::UserDefaults> store;
    std::shared_ptr<AppDelegate> delegate;
    platform::ui::HeadlessHost host{platform::ui::DeviceProfile::tablet()};
    platform::ui::test::Driver driver{host};
    apptest::LogCapture log;
    std::shared_ptr<ViewController> till;
    std::unique_ptr<printersim::PrinterSim> printer;
};

} // namespace printtest
