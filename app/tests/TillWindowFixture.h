#pragma once

#include "app/AppDelegate.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/tests/TempDir.h"
#include "tools/pageserver/StaticHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace apptest {

// Once per program, before its first window: GTK, the main loop on it and the desktop's web
// engine. Later calls do nothing.
void startWindowing();

// The test till page's folder.
std::filesystem::path testPageFolder();

// Points the till's page at `tillHost` through a strings override written into `dir`;
// `moreStrings` are further lines of the same table.
void overridePageStrings(const platform::test::TempDir& dir, const std::string& tillHost,
                         const std::string& moreStrings = "");

// The window tests that run the app: the test till page served on a loopback address of the
// program's own, the till pointed at it, and the app's delegate launched as the program launches
// it.
class TillWindowFixture : public ::testing::Test {
protected:
    // From SetUpTestSuite: the windowing, and the page served on `address`.
    static void servePage(const std::string& address);
    static void TearDownTestSuite();

    void usePageServer();
    // The page server stopped mid-test; the till keeps pointing at its port, which
    // startPageServerAgain takes back (and does nothing if the server runs).
    void stopPageServer();
    bool startPageServerAgain();
    // Shares `app` as the delegate and launches it; `beforeLaunch` runs once it is shared.
    void launch(std::shared_ptr<AppDelegate> app,
                const std::function<void(AppDelegate&)>& beforeLaunch = {});
    // An app whose settings are a file of this test's own.
    std::shared_ptr<AppDelegate> appWithOwnSettings();
    // Waits until the app's print queue has run what it was given.
    static void waitForPrintQueue();

    static inline tools::StaticHttpServer* page = nullptr;
    static inline std::string pageAddress;
    std::optional<int> stoppedPagePort;
    platform::test::TempDir dir;
    std::unique_ptr<platform::UserDefaults> store;
    std::shared_ptr<AppDelegate> delegate;
};

} // namespace apptest
