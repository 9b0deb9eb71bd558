// A backend answers on a thread of its own, and ending the central ends the backend, which
// waits for that thread (the BlueZ backend leaves its bus loop so). If the answer's thread held
// the central when the central's user let go of it, the central would end on that thread, which
// would then wait for itself.
#include "platform/bluetooth/Central.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace platform;
using namespace platform::bluetooth;

namespace {

// The central's queue, run by hand on the test's thread. A task posted from any other thread
// waits inside `async` until the test lets it go: the moment at which an answer's thread has
// passed the answer on and is about to return.
class HeldQueue : public Queue {
public:
    void async(Task task) override {
        std::unique_lock lock(mutex_);
        if (std::this_thread::get_id() != owner_) {
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
        tasks_.push_back(std::move(task));
    }
    TimerId after(Duration, Task) override { return 0; }
    void cancel(TimerId) override {}
    bool isCurrent() const override { return std::this_thread::get_id() == owner_; }

    void runPosted() {
        std::vector<Task> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) {
            task();
        }
    }
    void waitForOtherThread() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    const std::thread::id owner_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    std::vector<Task> tasks_;
};

// Knows one peripheral, connects it at once, and keeps the answer to a service discovery for
// the test to give on a thread of its choosing. It notes the thread it ends on.
class AnsweringBackend : public CentralBackend {
public:
    explicit AnsweringBackend(std::thread::id& endedOn) : endedOn_(endedOn) {}
    ~AnsweringBackend() override { endedOn_ = std::this_thread::get_id(); }

    void start(Events events) override {
        events_ = std::move(events);
        events_.stateChanged(PowerState::PoweredOn);
    }
    void startScan(const std::vector<std::string>&) override {}
    void stopScan() override {}
    void connect(const std::string& id) override { events_.connected(id); }
    void cancelConnection(const std::string&) override {}
    bool knows(const std::string&) override { return true; }
    std::optional<std::string> name(const std::string&) override { return std::nullopt; }
    std::vector<std::string> connectedPeripherals(const std::vector<std::string>&) override {
        return {};
    }
    void discoverServices(const std::string&, Completion<std::vector<Service>> done) override {
        discovered = std::move(done);
    }
    void discoverCharacteristics(const std::string&, const Service&,
                                 Completion<std::vector<Characteristic>>) override {}
    void write(const std::string&, const Characteristic&, const Bytes&, WriteType,
               Completion<void>) override {}
    void read(const std::string&, const Characteristic&, Completion<Bytes>) override {}
    void setNotify(const std::string&, const Characteristic&, bool, Completion<void>) override {}
    size_t maximumWriteLength(const std::string&, WriteType) override { return 0; }

    Completion<std::vector<Service>> discovered;

private:
    std::thread::id& endedOn_;
    Events events_;
};

TEST(CentralLifetime, AnAnswerOnTheBackendsThreadNeverLeavesTheCentralToEndThere) {
    HeldQueue queue;
    std::thread::id endedOn;
    auto backend = std::make_unique<AnsweringBackend>(endedOn);
    auto* answering = backend.get();
    auto delegate = std::make_shared<CentralDelegate>();
    auto central = Central::create(queue, delegate, std::move(backend));
    queue.runPosted();
    auto peripheral = central->retrievePeripherals({"11:22:33:44:55:66"}).at(0);
    central->connect(peripheral);
    queue.runPosted();
    ASSERT_EQ(peripheral->state(), Peripheral::State::Connected);
    peripheral->discoverServices({}, [](Result<std::vector<Service>>) {});
    ASSERT_TRUE(answering->discovered);

    std::thread answer([done = std::move(answering->discovered)] { done(std::vector<Service>{}); });
    queue.waitForOtherThread();
    peripheral.reset();
    central.reset();
    queue.release();
    answer.join();

    EXPECT_EQ(endedOn, std::this_thread::get_id()) << "the central ended on the answer's thread";
}

} // namespace
