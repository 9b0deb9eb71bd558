#include "platform/dispatch/GlobalQueue.h"

#include "platform/dispatch/SerialQueue.h"

namespace platform {

Queue& globalQueue() {
    static SerialQueue* queue = new SerialQueue("global.default");
    return *queue;
}

} // namespace platform
