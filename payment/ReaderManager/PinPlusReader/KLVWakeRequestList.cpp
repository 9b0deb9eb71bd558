/*
 * Keeps callbacks in groups, newest group at the front and oldest at the back, under one mutex. A
 * taken group is moved out of the list before its callbacks run, so the caller invokes them
 * without the lock.
 */
#include "payment/ReaderManager/PinPlusReader/KLVWakeRequestList.h"

namespace payment {

void KLVWakeRequestList::add(Callback callback) {
    if (!callback) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (groups_.empty()) {
        groups_.emplace_front();
    }
    groups_.front().push_front(std::move(callback));
}

std::vector<KLVWakeRequestList::Callback> KLVWakeRequestList::takeOldestGroup() {
    std::lock_guard lock(mutex_);
    if (groups_.empty()) {
        return {};
    }
    std::vector<Callback> group(groups_.back().begin(), groups_.back().end());
    groups_.pop_back();
    return group;
}

} // namespace payment
