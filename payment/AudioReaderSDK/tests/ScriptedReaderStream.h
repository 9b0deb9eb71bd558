/*
 * Records what the driver sends and plays the reader's replies, all in memory on the calling
 * thread. A write or tone is stored with the clock's time, then handed to its script, and any
 * answer passes through the inbox and the listener before the call returns. One mutex guards the
 * status, listener, inbox and both records. The scripts and the two flags lie outside it, so set
 * them while no other thread is using the stream.
 */
#pragma once

#include "payment/AudioReaderSDK/ASCStreamPort.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/Bytes.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace payment::test {

// A byte-level stand-in for the stream to the jack, with a reader behind it that answers what
// is written through `onWrite` and the wake tone through `onTone`. Answers are delivered as the
// audio thread would: into the read buffer, then BytesAvailable to the driver.
class ScriptedReaderStream final : public ASCStreamPort {
public:
    struct Written {
        platform::Bytes bytes;
        platform::TimePoint at;
    };

    explicit ScriptedReaderStream(std::shared_ptr<platform::Clock> clock)
        : clock_(std::move(clock)) {}

    // Answers to a written frame or keep-alive: bytes to deliver, or nothing (silence).
    std::function<std::optional<platform::Bytes>(const platform::Bytes&)> onWrite;
    std::function<std::optional<platform::Bytes>()> onTone;
    bool headsetPresent = true;
    bool failWrites = false;

    void open() override { setStreamStatus(headsetPresent ? kStatusOpen : kStatusClosed); }
    void close() override { setStreamStatus(kStatusClosed); }
    int64_t streamStatus() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    void setStreamStatus(int64_t status) override {
        Listener listener;
        {
            std::lock_guard lock(mutex_);
            // Setting the status it already has raises no event, so closing an open stream twice
            // reports EndEncountered once.
            if (status_ == status) {
                return;
            }
            status_ = status;
            listener = listener_;
        }
        if (listener) {
            // Every status other than kStatusOpen is reported as EndEncountered.
            listener(status == kStatusOpen ? Event::OpenCompleted : Event::EndEncountered);
        }
    }
    void setListener(Listener listener) override {
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
    }
    size_t read(std::span<uint8_t> out) override {
        std::lock_guard lock(mutex_);
        // Never blocks: with 3 bytes waiting and room for 8 it hands out 3, with an empty inbox 0.
        // Bytes that do not fit stay for the next call.
        size_t n = std::min(out.size(), inbox_.size());
        std::copy_n(inbox_.begin(), n, out.begin());
        inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(n));
        return n;
    }
    long write(std::span<const uint8_t> bytes) override {
        // A refused write returns before it is recorded, so it neither counts in waitForWrites()
        // nor reaches onWrite.
        if (streamStatus() != kStatusOpen || failWrites) {
            return -1;
        }
        platform::Bytes written(bytes.begin(), bytes.end());
        {
            std::lock_guard lock(mutex_);
            writes_.push_back({written, clock_->now()});
            // Waiters wake before the script has run, so a thread returning from waitForWrites()
            // may find the answer not yet delivered.
            changed_.notify_all();
        }
        if (onWrite) {
            if (auto answer = onWrite(written)) {
                deliver(*answer);
            }
        }
        return static_cast<long>(bytes.size());
    }
    bool sendRawData(std::span<const int16_t> samples) override {
        {
            std::lock_guard lock(mutex_);
            tones_.push_back({std::vector<int16_t>(samples.begin(), samples.end()), clock_->now()});
            changed_.notify_all();
        }
        // Unlike write(), a tone is taken whatever the status and failWrites say.
        if (onTone) {
            if (auto answer = onTone()) {
                deliver(*answer);
            }
        }
        return true;
    }

    // What the reader sends by itself.
    void deliver(const platform::Bytes& bytes) {
        Listener listener;
        {
            std::lock_guard lock(mutex_);
            inbox_.insert(inbox_.end(), bytes.begin(), bytes.end());
            // Copied under the lock but called after it is released: a listener that calls read()
            // takes the same mutex, which is not recursive, and would deadlock.
            listener = listener_;
        }
        if (listener) {
            listener(Event::BytesAvailable);
        }
    }

    std::vector<Written> writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    size_t toneCount() const {
        std::lock_guard lock(mutex_);
        return tones_.size();
    }
    std::pair<std::vector<int16_t>, platform::TimePoint> tone(size_t i) const {
        std::lock_guard lock(mutex_);
        // Returns a copy; an index that has no tone yet throws std::out_of_range.
        return tones_.at(i);
    }
    bool waitForTones(size_t count) const {
        std::unique_lock lock(mutex_);
        // The limit is ten real seconds, not time on clock_, and false means it ran out. The count
        // covers all tones since construction, so a second wait needs a higher number.
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return tones_.size() >= count; });
    }
    bool waitForWrites(size_t count) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return writes_.size() >= count; });
    }

private:
    std::shared_ptr<platform::Clock> clock_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int64_t status_ = 0;
    Listener listener_;
    std::deque<uint8_t> inbox_;
    std::vector<Written> writes_;
    std::vector<std::pair<std::vector<int16_t>, platform::TimePoint>> tones_;
};

} // namespace payment::test
