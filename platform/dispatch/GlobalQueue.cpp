/*
 * Holds one process-wide serial queue behind two functions; its tasks run one at a time, in the
 * order posted.
 */
#include "platform/dispatch/GlobalQueue.h"

#include "platform/dispatch/SerialQueue.h"

namespace platform {

namespace {

SerialQueue& theGlobalQueue() {
    static SerialQueue* queue = new SerialQueue("global.default");
    return *queue;
}

} // namespace

Queue& globalQueue() {
    return theGlobalQueue();
}

size_t globalQueueOutstandingTasks() {
    return theGlobalQueue().outstanding();
}

} // namespace platform
