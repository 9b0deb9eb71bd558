#pragma once

#include "platform/dispatch/Queue.h"

#include <cstddef>

namespace platform {

// The process's background queue of default priority, for work that must stay off the main
// thread (encoding an image, say). Made on first use and never freed, so a task may still be
// posted while the process ends.
Queue& globalQueue();
// Tasks posted to it and not yet finished: tests that move virtual time wait for them.
size_t globalQueueOutstandingTasks();

} // namespace platform
