#pragma once

#include "platform/dispatch/SerialQueue.h"

// The one queue every printer job runs on, so that no two jobs ever share a port at once.
class GlobalQueueManager {
public:
    static platform::SerialQueue& serialQueue();
};
