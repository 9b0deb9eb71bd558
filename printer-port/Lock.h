#pragma once

#include <mutex>

namespace printerport {

// The process-wide monitor that serialises opening and destroying ports and guards the set of
// open Bluetooth port names. It is recursive: a port opened while another is destroyed on the
// same thread does not deadlock.
class Lock {
public:
    static Lock& sharedManager();

    std::recursive_mutex& monitor() { return monitor_; }
    // An inner lock of the singleton's own, apart from the monitor.
    void lock() { inner_.lock(); }
    void unlock() { inner_.unlock(); }

    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Lock() = default;
    std::recursive_mutex monitor_;
    std::mutex inner_;
};

} // namespace printerport
