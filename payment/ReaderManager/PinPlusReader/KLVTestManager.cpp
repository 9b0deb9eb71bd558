/*
 * Plays back a prepared list of responses in place of a real link. Each send starts the playback
 * at the current index; every response waits for its own delay on the main queue, goes to the
 * delegate and then schedules the next, until the list runs out. The list and index are guarded by
 * the mutex, which is released before the delegate is called.
 */
#include "payment/ReaderManager/PinPlusReader/KLVTestManager.h"

#include "payment/ReaderManager/PinPlusReader/KLVFrameTrace.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace payment {

std::shared_ptr<KLVTestManager> KLVTestManager::sharedManager() {
    static auto* manager = new std::shared_ptr<KLVTestManager>(create());
    return *manager;
}

std::shared_ptr<KLVTestManager> KLVTestManager::create() {
    std::shared_ptr<KLVTestManager> manager(new KLVTestManager());
    // The delayed callbacks need a weak pointer to the manager, and it can only be set once a
    // shared owner exists.
    manager->self_ = manager;
    return manager;
}

void KLVTestManager::setResponses(std::vector<Entry> responses) {
    std::lock_guard lock(mutex_);
    responses_ = std::move(responses);
    responseIndex_ = 0;
}

std::vector<KLVTestManager::Entry> KLVTestManager::responses() const {
    std::lock_guard lock(mutex_);
    return responses_;
}

void KLVTestManager::setResponseIndex(size_t index) {
    platform::log("KLVTestManager: ResponseIndex: " + std::to_string(index));
    std::lock_guard lock(mutex_);
    responseIndex_ = index;
}

size_t KLVTestManager::responseIndex() const {
    std::lock_guard lock(mutex_);
    return responseIndex_;
}

void KLVTestManager::sendData(const platform::Bytes&) {
    {
        std::lock_guard lock(mutex_);
        // A send after the last response starts over: with three responses, index 3 goes back to
        // 0.
        if (responseIndex_ >= responses_.size()) {
            responseIndex_ = 0;
        }
    }
    startSendingResponses();
    if (auto receiver = delegate()) {
        receiver->didFinishSending();
    }
}

void KLVTestManager::startSendingResponses() {
    double delay;
    {
        std::lock_guard lock(mutex_);
        if (responseIndex_ >= responses_.size()) {
            return;
        }
        // The delay counts from the delivery of the previous response, or from the send for the
        // first one.
        delay = responses_[responseIndex_].timeDiff;
    }
    // The weak pointer lets the manager be destroyed while a response is waiting; the callback
    // then does nothing.
    platform::mainQueue().after(platform::seconds(delay), [weak = self_] {
        if (auto self = weak.lock()) {
            self->sendResponse();
        }
    });
}

void KLVTestManager::sendResponse() {
    platform::Bytes resp;
    size_t index;
    {
        std::lock_guard lock(mutex_);
        index = responseIndex_;
        // Checked again because the list or index may have been replaced during the delay.
        if (index >= responses_.size()) {
            return;
        }
        resp = responses_[index].resp;
        // Moved on before delivery, so a delegate that sends from within didReceiveData()
        // continues with the next response.
        ++responseIndex_;
    }
    platform::log("KLVTestManager: Will respond with index " + std::to_string(index) + ": " +
                  frameTrace(resp));
    if (auto receiver = delegate()) {
        receiver->didReceiveData(resp);
    }
    startSendingResponses();
}

double KLVTestManager::timeoutPerByte() const {
    // The float literal is widened, so the result is about 0.00499999989, not exactly the double
    // 0.005.
    return static_cast<double>(0.005f);
}

} // namespace payment
