/*
 * Connects the audio stream to the driver object: stream events become received bytes or plug and
 * unplug calls to the delegate, and blocking work is wrapped so that its answer arrives on the
 * main queue. plugState_ (-1 unknown, 0 out, 1 in), guarded by stateMutex_, suppresses repeated
 * notifications. Blocks posted to the queues hold a shared pointer to the driver, which keeps it
 * alive until they have run.
 */
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"

#include "payment/AudioReaderSDK/ASCTrace.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"

namespace payment {

std::shared_ptr<AudioSmartCardReader>
AudioSmartCardReader::create(std::shared_ptr<ASCStreamPort> stream,
                             std::shared_ptr<platform::Clock> clock,
                             std::shared_ptr<ASCKeyStore> keys) {
    std::shared_ptr<AudioSmartCardReader> reader(
        new AudioSmartCardReader(std::move(stream), std::move(clock), std::move(keys)));
    // Cannot move into the constructor: shared_from_this needs a shared_ptr that already owns the
    // object.
    reader->attachListener();
    return reader;
}

void AudioSmartCardReader::attachListener() {
    // The driver owns the stream and the stream holds this listener, so a strong pointer would
    // form a cycle and the destructor would never run.
    std::weak_ptr<AudioSmartCardReader> weak = shared_from_this();
    stream_->setListener([weak](ASCStreamPort::Event event) {
        if (auto self = weak.lock()) {
            self->streamEvent(event);
        }
    });
}

// The semaphores, the lock and lastCommandTime_ use the member clock_, not the moved-from
// parameter; this relies on clock_ being declared before them in the class.
AudioSmartCardReader::AudioSmartCardReader(std::shared_ptr<ASCStreamPort> stream,
                                           std::shared_ptr<platform::Clock> clock,
                                           std::shared_ptr<ASCKeyStore> keys)
    : stream_(std::move(stream)), clock_(std::move(clock)), keys_(std::move(keys)),
      commandLock_(clock_), received_(clock_), lastCommandTime_(clock_->now()),
      keepAliveWake_(clock_) {}

AudioSmartCardReader::~AudioSmartCardReader() {
    stopKeepAlive();
    stream_->setListener({});
    stream_->close();
}

void AudioSmartCardReader::streamEvent(ASCStreamPort::Event event) {
    switch (event) {
    case ASCStreamPort::Event::BytesAvailable:
        receive();
        break;
    case ASCStreamPort::Event::OpenCompleted:
    case ASCStreamPort::Event::EndEncountered:
        notifyDelegate();
        break;
    case ASCStreamPort::Event::Other:
        break;
    }
}

std::shared_ptr<AudioSmartCardReaderDelegate> AudioSmartCardReader::delegate() const {
    std::lock_guard lock(stateMutex_);
    return delegate_;
}

void AudioSmartCardReader::setDelegate(std::shared_ptr<AudioSmartCardReaderDelegate> delegate) {
    {
        std::lock_guard lock(stateMutex_);
        // Back to unknown, so that a newly set delegate is told the current state even when the
        // plug has not changed.
        if (delegate != delegate_) {
            plugState_ = -1;
        }
        if (!delegate) {
            return;
        }
        delegate_ = std::move(delegate);
    }
    // Called without stateMutex_, because an event raised by opening can enter notifyDelegate,
    // which takes it. If that event has already reported the state, the call below finds it
    // unchanged and returns.
    stream_->open();
    notifyDelegate();
}

// Runs on the thread of the stream event (the audio or route thread), which must not wait for
// the main queue or for a command in flight: the calls are posted.
void AudioSmartCardReader::notifyDelegate() {
    int state = stream_->isHeadsetPluggedIn() ? 1 : 0;
    std::shared_ptr<AudioSmartCardReaderDelegate> delegate;
    {
        std::lock_guard lock(stateMutex_);
        if (state == plugState_) {
            return;
        }
        plugState_ = state;
        // Copied under the lock, so the posted block calls the delegate that was set at this
        // moment, even if another replaces it before the block runs.
        delegate = delegate_;
        if (state == 1) {
            plugInTime_ = now();
        } else {
            plugInTime_.reset();
        }
    }
    auto self = shared_from_this();
    if (state == 1) {
        platform::mainQueue().async([self, delegate] {
            if (delegate) {
                delegate->readerDidPlugIn(*self);
            }
        });
        return;
    }
    // The flag is set before the signal so that the woken keep-alive thread sees it.
    keepAliveStop_ = true;
    keepAliveWake_.signal();
    platform::globalQueue().async([self, delegate] {
        // Runs before the delegate's call is posted, so readerDidUnplug comes only after powerOff
        // has returned.
        self->powerOff();
        platform::mainQueue().async([self, delegate] {
            if (delegate) {
                delegate->readerDidUnplug(*self);
            }
        });
    });
}

void AudioSmartCardReader::forceReinit() {
    PREFIX_LOG("forceReinit");
    // With the listener detached, the forced close is not reported as an unplug; it is attached
    // again only after the stream has been reopened.
    stream_->setListener({});
    stream_->setStreamStatus(ASCStreamPort::kStatusClosed);
    stream_->open();
    attachListener();
}

void AudioSmartCardReader::sleepFor(platform::Duration duration) {
    // Nobody else can signal this local semaphore, so the wait is left to the deadline on clock_.
    platform::ClockSemaphore(clock_).sleepUntil(now() + duration);
}

void AudioSmartCardReader::inBackground(std::function<std::function<void()>()> work) {
    platform::globalQueue().async([self = shared_from_this(), work = std::move(work)] {
        // An empty function means there is nothing to report, and nothing is posted to the main
        // queue.
        if (auto answer = work()) {
            platform::mainQueue().async(std::move(answer));
        }
    });
}

void AudioSmartCardReader::completeStatus(std::function<platform::Result<void>()> work,
                                          StatusCompletion completion) {
    inBackground([work = std::move(work), completion]() -> std::function<void()> {
        // The work runs even without a completion; only the answer is dropped.
        auto result = work();
        if (!completion) {
            return {};
        }
        int64_t status = result.ok() ? 100 : result.error().code;
        return [completion, status] {
            completion(status);
        };
    });
}

void AudioSmartCardReader::completeData(std::function<platform::Result<platform::Bytes>()> work,
                                        DataCompletion completion) {
    inBackground([work = std::move(work), completion]() -> std::function<void()> {
        auto result = work();
        if (!completion) {
            return {};
        }
        if (!result.ok()) {
            return [completion, status = result.error().code] {
                completion(status, std::nullopt);
            };
        }
        // The bytes move into the closure because result ends with this function, before the main
        // queue runs the answer.
        return [completion, data = std::move(*result)] {
            completion(100, data);
        };
    });
}

} // namespace payment
