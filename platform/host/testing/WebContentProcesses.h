#pragma once

#include <sys/types.h>

#include <vector>

namespace platform::hosttest {

// The web engine's page processes started by this test program, found among its descendants
// in /proc (the engine may start them inside a sandbox, a few generations down).
std::vector<pid_t> webContentProcesses();

} // namespace platform::hosttest
