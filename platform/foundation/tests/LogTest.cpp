/*
 * Checks the console form of log messages, first through consoleText with fixed times and then
 * through log itself with stderr captured in a file.
 */
#include "platform/foundation/Log.h"
#include "platform/foundation/ConsoleText.h"
#include "platform/foundation/tests/CapturedStderr.h"
#include "platform/foundation/tests/ScopedTimeZone.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

using namespace platform;
using namespace std::chrono;

namespace {

// 2026-12-15 12:04:31 UTC.
constexpr sys_seconds kNoon{seconds(1797336271)};

} // namespace

TEST(ConsoleText, EveryLineBeginsWithTheLocalTimeToTheMillisecond) {
    // POSIX counts offsets westward, so "CET-1" is one hour ahead of UTC, with no summer time:
    // 12:04:31 UTC reads 13:04:31.
    test::ScopedTimeZone berlin("CET-1");
    struct Case {
        sys_time<milliseconds> when;
        std::string message;
        std::string text;
    };
    // The "late" case is 22:59:59.999 UTC, the last millisecond of the local day. A newline at the
    // end adds no empty stamped line, but an empty message still gets its stamp.
    const Case cases[] = {
        {kNoon + milliseconds(207), "payment A17 approved", "13:04:31.207 payment A17 approved\n"},
        {kNoon + milliseconds(5), "", "13:04:31.005 \n"},
        {kNoon + hours(10) + minutes(55) + seconds(28) + milliseconds(999), "late",
         "23:59:59.999 late\n"},
        {kNoon + hours(11), "after midnight", "00:04:31.000 after midnight\n"},
        {kNoon, "ends in a newline\n", "13:04:31.000 ends in a newline\n"},
        {kNoon, "first\nsecond", "13:04:31.000 first\n13:04:31.000 second\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(consoleText(c.when, c.message), c.text) << c.message;
    }
}

TEST(ConsoleText, TheConsoleGetsStampedLinesAndASinkTheBareMessage) {
    test::TempDir dir;
    test::CapturedStderr console(dir / "stderr.txt");
    log("printer set-up opened");
    // Static, so the lambda can reach it without a capture.
    static std::string seen;
    setLogSink([](std::string_view line) { seen = line; });
    log("to the sink");
    setLogSink(nullptr);

    // regex_match must cover the whole capture, so the sink's message would fail the test if it
    // reached the console too.
    EXPECT_TRUE(std::regex_match(console.text(),
                                 std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d printer set-up opened\n)")))
        << console.text();
    EXPECT_EQ(seen, "to the sink");
}
