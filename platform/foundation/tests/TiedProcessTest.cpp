/*
 * Starts real helper processes and checks that they end with the program that started them, get
 * the streams and environment asked for, hold no stray descriptor, and report a failed start as an
 * error. The death cases use three generations: the test forks a child that plays the test
 * program, and that child starts the helper and dies. The helper's id comes back through one pipe.
 * A second pipe, set up as the child's output, reaches its end only when no process holds its
 * writing end any more.
 */
#include "platform/foundation/tests/TiedProcess.h"

#include "platform/foundation/tests/PrivateBus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <tuple>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::test {
namespace {

// An upper limit of 20 seconds: poll returns as soon as its event comes, so only a failing check
// waits this long.
constexpr int kGenerousMilliseconds = 20000;

// A hang-up counts as well as data, since poll reports POLLHUP unasked and its result counts
// descriptors with events. A time-out gives 0 and so false; an interrupted poll starts again with
// the full time.
bool readableWithin(int fd, int milliseconds) {
    pollfd watched{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&watched, 1, milliseconds);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

// True when no process holds the pipe's writing end any more.
bool reachesItsEndWithin(int fd, int milliseconds) {
    char byte;
    // Reading 0 bytes means end of file. A byte still waiting in the pipe gives false, even when
    // its writers are gone.
    return readableWithin(fd, milliseconds) && ::read(fd, &byte, 1) == 0;
}

// For a process that is not our child, so cannot be waited for.
bool endsWithin(pid_t pid, int milliseconds) {
    // A pidfd turns readable when its process ends, so the wait can have a time limit.
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        // ESRCH means the process is already gone, which counts as ended; other failures do not.
        return errno == ESRCH;
    }
    bool ended = readableWithin(fd, milliseconds);
    ::close(fd);
    return ended;
}

// Returns only at end of file or on an error, so the caller must first close its own copy of the
// writing end.
std::string readAll(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

enum class Death { ExitWithoutDestructors, Killed };
enum class Helper { Sleeper, PrivateBus };

class TiedProcessDeath : public ::testing::TestWithParam<std::tuple<Death, Helper>> {};

pid_t startHelper(Helper helper) {
    if (helper == Helper::PrivateBus) {
        auto bus = startPrivateBus("--session");
        return bus.ok() ? bus->pid : -1;
    }
    auto pid = startTiedProcess({.arguments = {"sleep", "600"}});
    return pid.ok() ? *pid : -1;
}

// A test program that starts a long-running helper and dies without stopping it. Its output
// streams are `runnerPipe`, as the test runner's pipe would be; the helper's id goes to `report`.
[[noreturn]] void dieAfterStartingAHelper(Death death, Helper helper, int report, int runnerPipe) {
    ::dup2(runnerPipe, 1);
    ::dup2(runnerPipe, 2);
    ::close(runnerPipe);
    // Started after the dup2 calls, so a helper that inherits its output streams holds the
    // runner's pipe for as long as it lives.
    pid_t pid = startHelper(helper);
    ssize_t written = ::write(report, &pid, sizeof pid);
    (void)written;
    if (death == Death::Killed) {
        ::pause();
    }
    ::_exit(0);
}

TEST_P(TiedProcessDeath, TheHelperEndsAndReleasesTheRunnersPipe) {
    auto [death, helper] = GetParam();
    int report[2];
    int runnerPipe[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(runnerPipe), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        ::close(runnerPipe[0]);
        // Does not return, so the rest of the test body runs in the parent alone.
        dieAfterStartingAHelper(death, helper, report[1], runnerPipe[1]);
    }
    ::close(report[1]);
    ::close(runnerPipe[1]);
    // Waits until the helper has been started, so the SIGKILL below cannot come before there is a
    // helper to orphan.
    pid_t pid = -1;
    bool reported = ::read(report[0], &pid, sizeof pid) == ssize_t(sizeof pid);
    ::close(report[0]);
    if (death == Death::Killed) {
        ::kill(child, SIGKILL);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ASSERT_TRUE(reported && pid > 0) << "the helper did not start";

    bool ended = endsWithin(pid, kGenerousMilliseconds);
    EXPECT_TRUE(ended) << "the helper " << pid << " outlived the test program";
    EXPECT_TRUE(reachesItsEndWithin(runnerPipe[0], kGenerousMilliseconds));
    ::close(runnerPipe[0]);
    if (!ended) {
        ::kill(pid, SIGKILL);
    }
}

// Gives names such as KilledPrivateBus, as gtest allows only letters, digits and underscores in
// them.
std::string caseName(const ::testing::TestParamInfo<std::tuple<Death, Helper>>& info) {
    return std::string(std::get<0>(info.param) == Death::Killed ? "Killed"
                                                                : "ExitWithoutDestructors") +
           (std::get<1>(info.param) == Helper::PrivateBus ? "PrivateBus" : "Sleeper");
}

INSTANTIATE_TEST_SUITE_P(Deaths, TiedProcessDeath,
                         ::testing::Combine(::testing::Values(Death::ExitWithoutDestructors,
                                                              Death::Killed),
                                            ::testing::Values(Helper::Sleeper, Helper::PrivateBus)),
                         caseName);

TEST(TiedProcess, GivesTheProgramItsStreamsAndEnvironment) {
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    auto pid = startTiedProcess(
        {.arguments = {"sh", "-c", "read word; echo \"$word $GREETING\"; echo unseen >&2"},
         .environment = {"GREETING=hello"},
         .input = in[0],
         .output = out[1],
         .errors = kNullStream});
    ::close(in[0]);
    ::close(out[1]);
    ASSERT_TRUE(pid.ok()) << pid.error().description;
    // The shell waits in its read until this line comes, then joins the word with GREETING. What
    // it writes to standard error goes to /dev/null and must not show up in the output.
    ASSERT_EQ(::write(in[1], "till\n", 5), 5);
    ::close(in[1]);
    EXPECT_EQ(readAll(out[0]), "till hello\n");
    ::close(out[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A helper that held a pipe of the test's own would keep the other end from ever reading its
// end.
TEST(TiedProcess, HoldsNoOtherDescriptorOfTheTestProgram) {
    // Made without O_CLOEXEC, so a plain fork and exec would hand both ends to the helper.
    int stray[2];
    ASSERT_EQ(::pipe(stray), 0);
    auto pid = startTiedProcess({.arguments = {"sleep", "600"}});
    ASSERT_TRUE(pid.ok()) << pid.error().description;
    ::close(stray[1]);
    // The helper sleeps for 600 seconds, far beyond the limit, so the end of file cannot come from
    // its own exit.
    EXPECT_TRUE(reachesItsEndWithin(stray[0], kGenerousMilliseconds));
    ::close(stray[0]);
    stopTiedProcess(*pid);
}

TEST(TiedProcess, AProgramThatCannotStartIsAnError) {
    struct Case {
        std::vector<std::string> arguments;
        long code;
        std::string description;
    };
    // Code 1 is given before any fork. Code 4 carries the errno that the child sent back after its
    // exec failed: ENOENT for a missing program, EACCES for a file that is not executable.
    const Case cases[] = {
        {{}, 1, "no program to start"},
        {{"/nonexistent/helper"},
         4,
         "/nonexistent/helper could not be started: No such file or directory"},
        {{"till-no-such-helper", "--flag"},
         4,
         "till-no-such-helper could not be started: No such file or directory"},
        {{"/etc/passwd"}, 4, "/etc/passwd could not be started: Permission denied"},
    };
    for (const auto& c : cases) {
        auto pid = startTiedProcess({.arguments = c.arguments});
        ASSERT_FALSE(pid.ok()) << c.description;
        EXPECT_EQ(pid.error().domain, "tied-process");
        EXPECT_EQ(pid.error().code, c.code) << c.description;
        EXPECT_EQ(pid.error().description, c.description);
    }
}

} // namespace
} // namespace platform::test
