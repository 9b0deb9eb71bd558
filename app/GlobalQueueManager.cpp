#include "app/GlobalQueueManager.h"

platform::SerialQueue& GlobalQueueManager::serialQueue() {
    // Never destroyed: jobs still queued at exit must not find the queue gone.
    static auto* queue = new platform::SerialQueue("app.till.printer.swiftsdk");
    return *queue;
}
