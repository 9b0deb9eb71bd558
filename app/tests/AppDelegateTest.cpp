/*
 * Checks which settings the app delegate reads at launch, stores, and forgets. Most tests write a
 * settings file in a temporary folder, launch a delegate on it, and compare the fields as JSON.
 * Where a restart matters, the launch runs in a forked child, so that only the file carries over
 * and nothing in memory can. The last two tests change the shared device object instead, to check
 * version comparison and the choice between phone and tablet.
 */
#include "app/AppDelegate.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using json = nlohmann::json;

namespace {

// Launches with the settings file, reads the seven stored fields and the selection index,
// then runs `afterLaunch` while the delegate is still the shared one.
json launchedFields(const std::filesystem::path& file,
                    const std::function<void()>& afterLaunch = {}) {
    platform::UserDefaults store(file);
    auto delegate = std::make_shared<AppDelegate>(store);
    // Without this the launch would take its usual pause in every test.
    delegate->setLaunchPause(platform::Duration::zero());
    // The static getters and setters take no delegate, so the one under test has to be the shared
    // one while they are called.
    AppDelegate::setShared(delegate);
    delegate->applicationDidFinishLaunchingWithOptions();
    json fields = {{"portName", AppDelegate::getPortName()},
                   {"portSettings", AppDelegate::getPortSettings()},
                   {"modelName", AppDelegate::getModelName()},
                   {"macAddress", AppDelegate::getMacAddress()},
                   {"emulation", AppDelegate::getEmulation()},
                   {"cashDrawerOpenActiveHigh", AppDelegate::getCashDrawerOpenActiveHigh()},
                   {"allReceiptsSettings", AppDelegate::getAllReceiptsSettings()},
                   {"selectedIndex", AppDelegate::getSelectedIndex()}};
    // Runs after the fields were read, so its changes show up in the next launch and not in this
    // result.
    if (afterLaunch) {
        afterLaunch();
    }
    // The delegate was built on the local store, so it must not stay shared after this function.
    AppDelegate::setShared(nullptr);
    return fields;
}

// Runs `body` in a child process of its own and returns the text it printed: the settings file
// is the only thing the two processes share.
std::string inNewProcess(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return "pipe failed";
    }
    // The child gets a copy of the memory; what it changes there, static values included, is gone
    // when it exits.
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string out = body();
        ssize_t ignored = ::write(fds[1], out.data(), out.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    // Reads until the end of the pipe, which comes only because the parent has closed its own
    // writing end above. Reading comes before waiting, as a child with more output than the pipe
    // holds would otherwise block for good.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // Collects the ended child, so that no zombie process stays behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

json launchInNewProcess(const std::filesystem::path& file,
                        const std::function<void()>& afterLaunch = {}) {
    // The fields cross the pipe as JSON text. If no pipe could be made, the returned message is
    // not JSON and the parse throws, which fails the test.
    return json::parse(inNewProcess([&] { return launchedFields(file, afterLaunch).dump(); }));
}

// What a launch reads when the file has no value: emulation 1, drawer signal active high and
// receipt setting 7 are registered defaults, not zeros.
const json kFirstLaunch = {{"portName", ""},           {"portSettings", ""},
                           {"modelName", ""},          {"macAddress", ""},
                           {"emulation", 1},           {"cashDrawerOpenActiveHigh", true},
                           {"allReceiptsSettings", 7}, {"selectedIndex", 0}};

} // namespace

TEST(AppDelegate, FirstLaunchReadsTheRegisteredDefaults) {
    platform::test::TempDir dir;
    EXPECT_EQ(launchedFields(dir / "settings.json"), kFirstLaunch);
    // A second delegate on the same file, because language and paper size are read from an object
    // and not through the static getters.
    platform::UserDefaults store(dir / "settings.json");
    AppDelegate delegate(store);
    delegate.setLaunchPause(platform::Duration::zero());
    delegate.applicationDidFinishLaunchingWithOptions();
    EXPECT_EQ(delegate.selectedLanguage(), LanguageIndex::english);
    EXPECT_EQ(delegate.selectedPaperSize(), PaperSizeIndex::twoInch);
}

TEST(AppDelegate, StoredSettingsSurviveARestartButTheSelectionDoesNot) {
    platform::test::TempDir dir;
    auto file = dir / "settings.json";
    // The first process stores the values and ends; its own fields are not looked at.
    launchInNewProcess(file, [] {
        AppDelegate::setPortName("TCP:192.168.1.20");
        AppDelegate::setPortSettings("mini");
        AppDelegate::setModelName("SM-S210i");
        AppDelegate::setMacAddress("00:11:62:AA:BB:CC");
        AppDelegate::setEmulation(3);
        AppDelegate::setCashDrawerOpenActiveHigh(false);
        AppDelegate::setAllReceiptsSettings(2);
        AppDelegate::setSelectedIndex(5);
    });
    // Everything comes back as stored except selectedIndex, which was set to 5 but reads 0 since
    // it is not kept in the file.
    json expected = {{"portName", "TCP:192.168.1.20"},
                     {"portSettings", "mini"},
                     {"modelName", "SM-S210i"},
                     {"macAddress", "00:11:62:AA:BB:CC"},
                     {"emulation", 3},
                     {"cashDrawerOpenActiveHigh", false},
                     {"allReceiptsSettings", 2},
                     {"selectedIndex", 0}};
    EXPECT_EQ(launchInNewProcess(file), expected);
}

TEST(AppDelegate, AbsentPortNameRemovesTheKey) {
    platform::test::TempDir dir;
    auto file = dir / "settings.json";
    launchInNewProcess(file, [] { AppDelegate::setPortName("BT:PRNT Star"); });
    launchInNewProcess(file, [] { AppDelegate::setPortName(std::nullopt); });
    platform::UserDefaults store(file);
    // Asks the store directly, because the getter answers "" for an absent key and could not tell
    // it from a stored empty string.
    EXPECT_FALSE(store.objectForKey("portName").has_value());
    EXPECT_EQ(launchInNewProcess(file)["portName"], "");
}

TEST(AppDelegate, EmulationThatIsNoNumberReadsZero) {
    platform::test::TempDir dir;
    auto file = dir / "settings.json";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // launch reads it.
    std::ofstream(file) << R"({"emulation": "OnyxPRNT", "modelName": "TSP143"})";
    json fields = launchedFields(file);
    // The key is present, so the registered default 1 does not apply; text without a number reads
    // as 0.
    EXPECT_EQ(fields["emulation"], 0);
    EXPECT_EQ(fields["modelName"], "TSP143");
}

TEST(AppDelegate, DamagedSettingsFileNeitherStopsLaunchNorLosesReadableKeys) {
    platform::test::TempDir dir;
    auto file = dir / "settings.json";
    // The text breaks off inside the fourth key. The three complete pairs before it must survive,
    // and the missing keys fall back to their defaults, such as 7 for the receipts.
    std::ofstream(file)
        << R"({"portName": "TCP:10.0.0.7", "portSettings": 12, "emulation": 2, "mac)";
    json fields = launchedFields(file);
    EXPECT_EQ(fields["portName"], "TCP:10.0.0.7");
    // A number stored where text is expected is read as its digits.
    EXPECT_EQ(fields["portSettings"], "12");
    EXPECT_EQ(fields["emulation"], 2);
    EXPECT_EQ(fields["macAddress"], "");
    EXPECT_EQ(fields["allReceiptsSettings"], 7);
}

TEST(AppDelegate, SystemVersionComparesDigitRunsByValue) {
    auto& device = platform::Device::current();
    // The device object is shared by the whole process, so its version is put back at the end.
    std::string saved = device.systemVersion();
    device.setSystemVersion("10.10");
    // Run by run, 10 is greater than 9. Compared as plain text, "10.10" would come before "10.9".
    EXPECT_TRUE(AppDelegate::isSystemVersionGreaterThan("10.9"));
    EXPECT_TRUE(AppDelegate::isSystemVersionGreaterThanOrEqualTo("10.10"));
    EXPECT_FALSE(AppDelegate::isSystemVersionLessThan("10.9"));
    EXPECT_TRUE(AppDelegate::isSystemVersionLessThan("11.0"));
    EXPECT_TRUE(AppDelegate::isSystemVersionLessThanOrEqualTo("10.10"));
    EXPECT_TRUE(AppDelegate::isSystemVersionEqualTo("10.10"));
    // The last runs are 10 and 1, so a version that merely begins with the same characters is not
    // equal.
    EXPECT_FALSE(AppDelegate::isSystemVersionEqualTo("10.1"));
    device.setSystemVersion(saved);
}

TEST(AppDelegate, IdiomFollowsTheWindowSize) {
    auto& device = platform::Device::current();
    device.setScreenSize(375, 667);
    EXPECT_TRUE(AppDelegate::isIPhone());
    EXPECT_FALSE(AppDelegate::isIPad());
    // One point short of 768 is still a phone, even with a height of 1024. At 1024 by 768 the
    // shorter side reaches 768 and the device counts as a tablet.
    device.setScreenSize(767, 1024);
    EXPECT_TRUE(AppDelegate::isIPhone());
    device.setScreenSize(1024, 768);
    EXPECT_TRUE(AppDelegate::isIPad());
    EXPECT_FALSE(AppDelegate::isIPhone());
}
