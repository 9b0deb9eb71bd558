#include "platform/foundation/tests/TiedProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::test {

namespace {

constexpr const char* kDomain = "tied-process";

std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (const auto& text : texts) {
        out.push_back(const_cast<char*>(text.c_str()));
    }
    out.push_back(nullptr);
    return out;
}

bool attach(int stream, int target) {
    if (stream == kInheritedStream) {
        return true;
    }
    int source = stream == kNullStream ? ::open("/dev/null", O_RDWR) : stream;
    return source >= 0 && (source == target || ::dup2(source, target) == target);
}

// Between fork and exec only async-signal-safe calls: another thread of the test program may
// have held a lock at the fork.
[[noreturn]] void becomeProgram(const TiedProgram& program, pid_t parent, char** argv, char** envp,
                                int status) {
    int failure = 0;
    // A blocked or ignored SIGTERM would survive the exec and keep the helper alive.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGTERM, SIG_DFL);
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
        failure = errno;
    } else if (::getppid() != parent) {
        // The test program died before the tie was made: no one is left to serve.
        ::_exit(127);
    } else if (!attach(program.input, 0) || !attach(program.output, 1) ||
               !attach(program.errors, 2)) {
        failure = errno;
    } else {
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        for (int fd : program.passed) {
            ::fcntl(fd, F_SETFD, 0);
        }
        if (envp) {
            ::execvpe(argv[0], argv, envp);
        } else {
            ::execvp(argv[0], argv);
        }
        failure = errno;
    }
    ssize_t written = ::write(status, &failure, sizeof failure);
    (void)written;
    ::_exit(127);
}

// The child's errno when it could not become the program; 0 once the exec closed the pipe.
int startFailure(int status) {
    int failure = 0;
    ssize_t n;
    do {
        n = ::read(status, &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    return n == sizeof failure ? failure : 0;
}

} // namespace

Result<pid_t> startTiedProcess(const TiedProgram& program) {
    if (program.arguments.empty()) {
        return Error(kDomain, 1, "no program to start");
    }
    const std::string& name = program.arguments.front();
    auto argv = pointers(program.arguments);
    auto envp = pointers(program.environment);
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        return Error(kDomain, 2, name + " could not be started: no pipe");
    }
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    int forkFailure = errno;
    if (pid == 0) {
        ::close(status[0]);
        becomeProgram(program, parent, argv.data(),
                      program.environment.empty() ? nullptr : envp.data(), status[1]);
    }
    ::close(status[1]);
    if (pid < 0) {
        ::close(status[0]);
        return Error(kDomain, 3, name + " could not be started: " + std::strerror(forkFailure));
    }
    int failure = startFailure(status[0]);
    ::close(status[0]);
    if (failure != 0) {
        ::waitpid(pid, nullptr, 0);
        return Error(kDomain, 4, name + " could not be started: " + std::strerror(failure));
    }
    return pid;
}

void stopTiedProcess(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace platform::test
