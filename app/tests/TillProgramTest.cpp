// The till program itself under a virtual X server with a private session bus: its command
// line, one instance per user, and Ctrl+Q.
#include <gtest/gtest.h>

#include "platform/foundation/tests/TiedProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs the command through the shell and returns its standard output alone. The exit status is
// dropped, and a command that could not be started gives an empty string.
std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at the end of the output, which ends the loop; the buffer has no
        // terminator, so exactly n bytes are appended.
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

// Every TILL_* name the program's own sources (not its tests) spell out.
std::set<std::string> environmentNamesInSources() {
    std::set<std::string> names;
    // The quotes belong to the match but not to the group: "TILL_STRINGS" in quotes gives the
    // name, while a bare macro such as TILL_BINARY is passed over.
    const std::regex name("\"(TILL_[A-Z_]+)\"");
    for (const char* folder : {"app", "platform", "printer-port", "printer-extension"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(TILL_SOURCE_DIR) / folder)) {
            auto path = entry.path().string();
            // Tests and the libraries only tests link are not the program.
            if (path.find("/tests/") != std::string::npos ||
                path.find("/test/") != std::string::npos ||
                path.find("/testing/") != std::string::npos ||
                (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")) {
                continue;
            }
            std::ifstream in(entry.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
                names.insert((*it)[1]);
            }
        }
    }
    return names;
}

// One run of the program as a child process, stopped by the destructor unless waitForExit has
// already seen it end.
class TillProcess {
public:
    // `console` receives what the program writes to its standard error.
    explicit TillProcess(const std::vector<std::string>& environment,
                         int console = platform::test::kInheritedStream) {
        // The case's own entries go ahead of the inherited ones, because glibc's getenv returns
        // the first of two entries with the same name.
        std::vector<std::string> env = environment;
        for (char** e = environ; *e; ++e) {
            env.emplace_back(*e);
        }
        auto started = platform::test::startTiedProcess({.arguments = {TILL_BINARY},
                                                         .environment = env,
                                                         .input = platform::test::kNullStream,
                                                         .errors = console});
        pid_ = started.ok() ? *started : 0;
    }
    // What the session sends when it ends.
    void terminate() { ::kill(pid_, SIGTERM); }
    ~TillProcess() {
        // Once the child has been waited for, the system may give its process id to another
        // process, so it must not be signalled any more.
        if (pid_ > 0 && !exited_) {
            platform::test::stopTiedProcess(pid_);
        }
    }
    // Waits for the program to end (up to a minute); its exit status, or -1 if it runs on.
    int waitForExit() {
        for (int i = 0; i < 600 && !exited_; ++i) {
            int status = 0;
            // With WNOHANG the call returns 0 while the child runs and its id once it has ended.
            // That also removes the child, so the status is kept for later calls.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // An end by a signal gives -1, just as running on does, so a check for 0 passes
                // only after a normal exit.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return exited_ ? status_ : -1;
    }
    bool running() { return !exited_ && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = 0;
    bool exited_ = false;
    int status_ = -1;
};

std::vector<std::string> tillWindows() {
    std::vector<std::string> ids;
    // xdotool prints one window id per line; the anchors in the name leave out windows that merely
    // have "Till" somewhere in their title.
    std::string list = output("xdotool search --onlyvisible --name '^Till$' 2>/dev/null");
    // Takes the text up to each newline: "12\n34\n" gives 12 and 34, and empty output gives no
    // ids.
    for (size_t start = 0, end; (end = list.find('\n', start)) != std::string::npos;
         start = end + 1) {
        ids.push_back(list.substr(start, end - start));
    }
    return ids;
}

std::vector<std::string> waitForTillWindows() {
    // 600 tries with 100 ms between them wait at least a minute; after that the list is empty and
    // the callers' check for one window fails.
    for (int i = 0; i < 600; ++i) {
        if (auto ids = tillWindows(); !ids.empty()) {
            return ids;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

} // namespace

TEST(TillProgram, HelpListsTheOptionsAndEveryEnvironmentVariableTheProgramReads) {
    std::string help = output(std::string(TILL_BINARY) + " --help");
    EXPECT_NE(help.find("--fullscreen"), std::string::npos) << help;
    EXPECT_NE(help.find("Ctrl+Q"), std::string::npos);
    auto names = environmentNamesInSources();
    // With no names found the loop below would check nothing and pass, so a name known to be in
    // the sources is required first.
    EXPECT_TRUE(names.contains("TILL_USER_DEFAULTS")) << "the sources were searched";
    for (const auto& name : names) {
        EXPECT_NE(help.find(name), std::string::npos) << name << " is not in --help";
    }
}

TEST(TillProgram, ASecondStartLeavesOneWindowAndControlQQuits) {
    auto dir =
        std::filesystem::temp_directory_path() / ("till-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The page's address is a closed loopback port: the window opens without any network.
    std::ofstream(dir / "page.strings")
        << "\"protocolHome\" = \"http\";\n\"till.example.com\" = \"127.0.0.1:9\";\n";
    // Settings and strings come from the case's own folder, so the user's real ones are neither
    // read nor changed.
    std::vector<std::string> environment{"TILL_STRINGS=" + (dir / "page.strings").string(),
                                         "TILL_USER_DEFAULTS=" + (dir / "settings.json").string()};
    TillProcess first(environment);
    // The first window has to be up before the second start, or the two could race to be the one
    // instance.
    auto windows = waitForTillWindows();
    ASSERT_EQ(windows.size(), 1u);

    TillProcess second(environment);
    EXPECT_EQ(second.waitForExit(), 0) << "the second start hands over and ends";
    EXPECT_TRUE(first.running());
    // The ids are compared, not just their number, so a window closed and opened anew would fail
    // too.
    EXPECT_EQ(tillWindows(), windows) << "still the one window";

    // --sync waits until the window has the focus, so that the key goes to the till.
    output("xdotool windowfocus --sync " + windows[0] + " key ctrl+q");
    EXPECT_EQ(first.waitForExit(), 0);
    std::filesystem::remove_all(dir);
}

// The session's SIGTERM asks nothing: the till ends at once, says what it leaves for the next
// start, and leaves on disk the approval its page (unreachable here) never took.
TEST(TillProgram, SigtermEndsTheTillWithoutAQuestionAndKeepsWhatThePageHasNotTaken) {
    auto dir = std::filesystem::temp_directory_path() /
               ("till-program-sigterm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "payments");
    std::filesystem::permissions(dir / "payments", std::filesystem::perms::owner_all);
    std::ofstream(dir / "page.strings")
        << "\"protocolHome\" = \"http\";\n\"till.example.com\" = \"127.0.0.1:9\";\n";
    // The journal of an earlier run with one approved payment, A17, still to be handed to the
    // page.
    const std::string journal =
        R"([{"id": 1, "reference": "A17", "amount": "12.50", "currency": "EUR", )"
        R"("checkout": "6f1c-client", "outcome": "approved", "transaction": "KL7Q2M"}])";
    std::ofstream(dir / "payments" / "payments.json") << journal;
    int console = ::open((dir / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(console, 0);
    TillProcess till({"TILL_STRINGS=" + (dir / "page.strings").string(),
                      "TILL_USER_DEFAULTS=" + (dir / "settings.json").string()},
                     console);
    ::close(console);
    // SIGTERM is sent only once the window is up, so that it meets a till that has started.
    ASSERT_EQ(waitForTillWindows().size(), 1u);

    till.terminate();
    EXPECT_EQ(till.waitForExit(), 0);
    // Read after the program has ended, when everything it wrote is in the file.
    std::ifstream in(dir / "console.txt");
    std::string said((std::istreambuf_iterator<char>(in)), {});
    // The two messages mark both ends of the run: this one comes from finding the journal at the
    // start, the next from leaving it at the end.
    EXPECT_NE(said.find("payment A17 found approved from an earlier run: it goes to the page"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("payment A17 approved and not yet taken by the page: the page gets it at "
                        "the next start"),
              std::string::npos)
        << said;
    // Only the reference is looked for, so the program may write the journal in a different layout
    // as long as A17 is still in it.
    std::ifstream kept(dir / "payments" / "payments.json");
    EXPECT_NE(std::string((std::istreambuf_iterator<char>(kept)), {}).find("\"A17\""),
              std::string::npos);
    std::filesystem::remove_all(dir);
}
