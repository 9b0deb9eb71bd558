#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace platform::test {

// Whatever reaches the process's stderr, from this code or from a library, lands in a file
// while it lives.
class CapturedStderr {
public:
    explicit CapturedStderr(std::filesystem::path file) : path_(std::move(file)) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        std::FILE* target = std::fopen(path_.c_str(), "w");
        ::dup2(::fileno(target), STDERR_FILENO);
        std::fclose(target);
    }
    ~CapturedStderr() { restore(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    // Ends the capture and answers what was written.
    std::string text() {
        restore();
        std::stringstream text;
        text << std::ifstream(path_).rdbuf();
        return text.str();
    }

private:
    void restore() {
        if (saved_ < 0) {
            return;
        }
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    std::filesystem::path path_;
    int saved_ = -1;
};

} // namespace platform::test
