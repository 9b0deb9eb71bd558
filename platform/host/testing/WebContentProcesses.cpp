/*
 * Finds the page processes below this program by reading the process table once and judging every
 * candidate against that one picture. Each numeric folder in /proc becomes an entry with its
 * parent and name, and the entries are keyed by pid. The search then keeps those with the engine's
 * process name whose chain of parents leads to the calling process. Nothing is cached, so each
 * call sees the processes of its own moment.
 */
#include "platform/host/testing/WebContentProcesses.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace platform::hosttest {

namespace {

// The kernel cuts process names to 15 characters.
constexpr const char* kPageProcessName = "WebKitWebProces";

struct ProcessEntry {
    pid_t parent = 0;
    std::string name;
};

// /proc/<pid>/stat reads "pid (name) state ppid ..."; the name may hold spaces and brackets,
// so it runs to the last ')'.
bool readEntry(const std::filesystem::path& directory, ProcessEntry& entry) {
    std::ifstream stat(directory / "stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    // For "42 (a (b) c) S 7 ..." the first '(' and the last ')' give the name "a (b) c", and the
    // scan after it reads state S and parent 7.
    auto open = line.find('(');
    auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    entry.name = line.substr(open + 1, close - open - 1);
    char state = 0;
    return std::sscanf(line.c_str() + close + 1, " %c %d", &state, &entry.parent) == 2;
}

std::map<pid_t, ProcessEntry> allProcesses() {
    std::map<pid_t, ProcessEntry> found;
    std::error_code error;
    for (const auto& directory : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = directory.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        ProcessEntry entry;
        // A process may end between the listing and the read; its entry is then left out.
        if (readEntry(directory.path(), entry)) {
            found[pid_t(std::stol(name))] = entry;
        }
    }
    return found;
}

bool descendsFrom(pid_t pid, pid_t ancestor, const std::map<pid_t, ProcessEntry>& processes) {
    // The pids already visited end the walk if the parents ever form a circle, which pid reuse
    // during the listing could cause.
    std::set<pid_t> seen;
    while (pid > 1 && seen.insert(pid).second) {
        auto entry = processes.find(pid);
        if (entry == processes.end()) {
            return false;
        }
        pid = entry->second.parent;
        if (pid == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<pid_t> webContentProcesses() {
    auto processes = allProcesses();
    std::vector<pid_t> pages;
    for (const auto& [pid, entry] : processes) {
        if (entry.name == kPageProcessName && descendsFrom(pid, getpid(), processes)) {
            pages.push_back(pid);
        }
    }
    return pages;
}

} // namespace platform::hosttest
