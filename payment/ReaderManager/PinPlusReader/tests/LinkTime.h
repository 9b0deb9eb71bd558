#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/MainQueue.h"

#include <algorithm>

namespace payment::test {

// Runs the link's queues and the main queue until none has anything left to do. A wake is
// handed to the transport on a queue of its own: audio or time that moved on before the
// transport had it would leave a busy machine's wake unanswered.
inline void settle(KLVCommandManager& link) {
    do {
        link.wakeQueue().sync([] {});
        link.readerQueue().sync([] {});
    } while (platform::mainQueue().runOne());
}

// Moves virtual time forward, letting the link react at every timer on the way, so that a
// timer it starts in reaction to another counts from that one's time.
inline void advance(platform::HeadlessLoop& loop, KLVCommandManager& link,
                    platform::Duration duration) {
    auto clock = loop.virtualClock();
    auto end = clock->now() + duration;
    settle(link);
    for (auto next = platform::mainQueue().nextDeadline(); next && *next <= end;
         next = platform::mainQueue().nextDeadline()) {
        clock->set(std::max(*next, clock->now()));
        settle(link);
    }
    clock->set(end);
    settle(link);
}

} // namespace payment::test
