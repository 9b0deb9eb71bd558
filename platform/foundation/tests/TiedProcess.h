#pragma once

#include "platform/foundation/Result.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::test {

// What a started program gets as one of its standard streams, besides a descriptor of the
// caller's own (usually one end of a pipe, which the caller still closes on its side).
inline constexpr int kInheritedStream = -1;
inline constexpr int kNullStream = -2;

struct TiedProgram {
    // The first is the program, looked up on PATH unless it holds a '/'.
    std::vector<std::string> arguments;
    // Entries of the form NAME=value; when empty, the test program's own environment.
    std::vector<std::string> environment;
    int input = kInheritedStream;
    int output = kInheritedStream;
    int errors = kInheritedStream;
    // Descriptors of the caller's that the program receives under their own numbers.
    std::vector<int> passed;
};

// Starts a helper program (a server, a double, a daemon) that cannot outlive the test program:
// when the test program dies without running its destructors (a crash, an abort, a sanitizer's
// halt, the time-out's kill), the kernel sends the helper SIGTERM. Otherwise the orphan keeps
// running and, through the stderr it inherited, keeps the test runner's output pipe open, so the
// test shows as running until its time-out. SIGTERM rather than SIGKILL: every helper we start
// ends on it, and the servers among them remove their sockets and runtime files on the way out.
//
// The kernel sends the signal when the *thread* that started the helper ends, not the process:
// call this from a thread that outlives the helper (the test's main thread).
//
// The helper receives no other descriptor of the test program than its three streams and those
// passed. Returns its id, to end it with stopTiedProcess (or to wait for it), or an error when it
// could not be started.
Result<pid_t> startTiedProcess(const TiedProgram& program);

// Sends the helper SIGTERM and waits for it to end.
void stopTiedProcess(pid_t pid);

} // namespace platform::test
