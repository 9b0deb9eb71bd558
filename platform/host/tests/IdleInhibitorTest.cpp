// The screen is kept on by asking the desktop's session manager (a mock on a private session
// bus) without waiting for its answer: a hung session must never hold the main queue.
#include "platform/host/GtkIdleInhibitor.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/host/testing/InhibitingDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

using hosttest::InhibitingDesktop;
using hosttest::runUntil;

// The file that, while it exists, keeps the mock session manager from answering.
std::filesystem::path holdFile() {
    // Built once and named after the process, so the environment and all tests mean the same file,
    // and parallel runs do not hang each other's session.
    static const auto path =
        std::filesystem::temp_directory_path() / ("till-session-hold-" + std::to_string(getpid()));
    return path;
}

class SessionDesktop final : public ::testing::Environment {
public:
    void SetUp() override {
        // Set before the desktop is made, because a child process gets a copy of the environment
        // as it is when it starts.
        setenv("TILL_SESSION_HOLD_FILE", holdFile().c_str(), 1);
        desktop = std::make_unique<InhibitingDesktop>(InhibitingDesktop::Service::SessionManager,
                                                      "com.kelvo.till.IdleInhibitorTest");
        ASSERT_EQ(desktop->failure(), "");
    }
    void TearDown() override {
        // Removed here as well, since a test that failed halfway may have left its session
        // hanging.
        std::filesystem::remove(holdFile());
        desktop.reset();
    }
    std::unique_ptr<InhibitingDesktop> desktop;
};
// Registered while globals are initialised, before the tests run. The test framework owns the
// environment and deletes it; this pointer only borrows it.
auto* const session =
    static_cast<SessionDesktop*>(::testing::AddGlobalTestEnvironment(new SessionDesktop));

struct IdleInhibitor : ::testing::Test {
    // The temporary stream closes at once, so the file exists when this returns. Its existence is
    // what counts, not the byte in it.
    void hangTheSession() { std::ofstream(holdFile()).put('x'); }
    void answerAgain() { std::filesystem::remove(holdFile()); }
    bool holdsIdle() const { return session->desktop->holdsIdle(); }

    // Built anew for each test, after the global environment has set up the desktop it takes the
    // application from.
    GtkIdleInhibitor inhibitor{session->desktop->application(), nullptr,
                               "A card reader is being set up"};
};

TEST_F(IdleInhibitor, TheSessionHoldsTheScreenFromTheAskUntilTheRelease) {
    inhibitor.setInhibited(true);
    // The hold is checked without turning the loop, but the grant is waited for, because the
    // session's answer is only taken in when the loop turns.
    EXPECT_TRUE(holdsIdle());
    ASSERT_TRUE(runUntil([&] { return inhibitor.granted(); }));
    inhibitor.setInhibited(false);
    EXPECT_FALSE(inhibitor.granted());
    EXPECT_FALSE(holdsIdle());
}

TEST_F(IdleInhibitor, AHungSessionNeverHoldsTheMainQueue) {
    hangTheSession();
    inhibitor.setInhibited(true);
    EXPECT_TRUE(std::filesystem::exists(holdFile()))
        << "the ask waited until the session gave up hanging";
    // An idle callback runs only when the main loop gets round to it, so the flag proves that the
    // queue still turns while the ask is unanswered. The inhibitor must not claim a grant at that
    // point.
    bool turned = false;
    g_idle_add_once([](gpointer data) { *static_cast<bool*>(data) = true; }, &turned);
    ASSERT_TRUE(runUntil([&] { return turned; }));
    EXPECT_FALSE(inhibitor.granted());

    answerAgain();
    ASSERT_TRUE(runUntil([&] { return inhibitor.granted(); }));
    EXPECT_TRUE(holdsIdle());
    inhibitor.setInhibited(false);
    EXPECT_FALSE(holdsIdle());
}

TEST_F(IdleInhibitor, ReleasedBeforeTheSessionAnsweredIsLetGoWhenTheAnswerComes) {
    hangTheSession();
    inhibitor.setInhibited(true);
    // The release comes while the ask is still open, so there is no grant to give back yet; the
    // inhibitor has to remember that it no longer wants one.
    inhibitor.setInhibited(false);
    answerAgain();
    // The late grant is given back as soon as it arrives.
    ASSERT_TRUE(runUntil([&] { return !holdsIdle(); }));
    EXPECT_FALSE(inhibitor.granted());
}

TEST_F(IdleInhibitor, AnInhibitorGoneBeforeTheAnswerLeavesNothingHeld) {
    hangTheSession();
    {
        // The inner block destroys this inhibitor while the session still hangs, so the answer
        // arrives for an object that is gone. The fixture's own inhibitor asks for nothing in this
        // test and cannot be what holds the screen.
        GtkIdleInhibitor gone(session->desktop->application(), nullptr, "A sale");
        gone.setInhibited(true);
    }
    answerAgain();
    ASSERT_TRUE(runUntil([&] { return !holdsIdle(); }));
}

} // namespace
} // namespace platform
