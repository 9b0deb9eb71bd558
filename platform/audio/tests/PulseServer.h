#pragma once

#include "platform/foundation/tests/ScopedEnvironment.h"
#include "platform/foundation/tests/TempDir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::audio::test {

// A private sound server for one test: PulseAudio with a silent output ("till") in a temporary
// folder, reached through PULSE_SERVER by libpulse and by ALSA's pulse plugin (and so by
// PortAudio). Stopped and the variables restored at the end.
class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // False when the server did not come up; `problem` says why.
    bool isRunning() const { return pid_ > 0 && problem_.empty(); }
    const std::string& problem() const { return problem_; }

    // Runs pactl against this server; true when it exited with 0.
    bool control(const std::vector<std::string>& arguments) const;

private:
    platform::test::TempDir dir_;
    std::string address_;
    // What the test's clients find in the environment while the server runs.
    platform::test::ScopedEnvironment clients_;
    pid_t pid_ = -1;
    std::string problem_;
};

} // namespace platform::audio::test
