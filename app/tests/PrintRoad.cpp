/*
 * Builds a headless till around stored settings, a fake web view and an optional simulated
 * printer, then lets tests drive it as the page would. A test chooses a printer, posts a message
 * and reads the resulting alert or the printer's paper. Print work goes through the app's serial
 * queue while screen work waits in the host, so checks drain the queue first and the host second.
 */
#include "app/tests/PrintRoad.h"

#include "app/GlobalQueueManager.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/ui/AlertPanel.h"
#include "printer-port/tests/SimulatedPrinter.h"

namespace printtest {

void PrintRoad::SetUp() {
    // The fake web view is installed before the storyboard creates the till, and the shared
    // delegate is set before launch runs.
    platform::FakeWebView::install();
    store = std::make_unique<platform::UserDefaults>(dir / "settings.json");
    delegate = std::make_shared<AppDelegate>(*store);
    delegate->setLaunchPause(platform::Duration::zero());
    AppDelegate::setShared(delegate);
    delegate->applicationDidFinishLaunchingWithOptions();
    till = MainStoryboard::instantiateInitialViewController(host.window());
    host.runPending();
}

void PrintRoad::TearDown() {
    // Jobs still queued may be talking to the printer, so they finish before it stops.
    waitForPrinterJobs();
    if (printer) {
        printer->stop();
    }
    AppDelegate::setShared(nullptr);
}

std::string PrintRoad::startPrinter(printersim::Emulation emulation) {
    printersim::PrinterSimConfig config;
    config.emulation = emulation;
    printer = startSimulatedPrinter(config);
    return printer ? printer->portName() : std::string();
}

void PrintRoad::choosePrinter(const std::string& portName, const std::string& portSettings,
                              const std::string& modelName, long emulation) {
    AppDelegate::setPortName(portName);
    AppDelegate::setPortSettings(portSettings);
    AppDelegate::setModelName(modelName);
    AppDelegate::setMacAddress("");
    AppDelegate::setEmulation(emulation);
}

void PrintRoad::post(const std::string& name, const nlohmann::json& body) {
    till->routeScriptMessage(platform::ScriptMessage{name, body});
}

void PrintRoad::waitForPrinterJobs() {
    platform::Semaphore done;
    // The queue runs its blocks in order, so this marker signals only after the jobs queued before
    // it have ended.
    GlobalQueueManager::serialQueue().async([&] { done.signal(); });
    ASSERT_TRUE(done.wait(std::chrono::seconds(120)));
    host.runPending();
}

std::optional<std::pair<std::string, std::string>> PrintRoad::visibleAlert() {
    host.runPending();
    host.advance(std::chrono::milliseconds(300));
    auto* alert = driver.visibleAlert();
    if (!alert) {
        return std::nullopt;
    }
    return std::make_pair(alert->title(), alert->message());
}

bool PrintRoad::waitForAlert() {
    return host.runUntil([&] { return driver.visibleAlert() != nullptr; });
}

} // namespace printtest
