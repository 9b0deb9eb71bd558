#pragma once

#include "platform/dispatch/Queue.h"

namespace platform {

// The process's background queue of default priority, for work that must stay off the main
// thread (encoding an image, say). Made on first use and never freed, so a task may still be
// posted while the process ends.
Queue& globalQueue();

} // namespace platform
