#pragma once

#include <mutex>
#include <vector>

namespace readersim {

// The state of a simulated reader that the transport thread feeding it and the test turning its
// knobs share: its knobs, the record of what it received and whatever else the reader keeps, all
// under the one lock the reader takes for each input.
template <class Knobs, class Received> class ReaderState {
public:
    void setKnobs(const Knobs& knobs) { replace(knobs_, knobs); }
    Knobs knobs() const { return copy(knobs_); }
    void clearRecord() {
        std::lock_guard lock(mutex_);
        record_.clear();
    }

protected:
    template <class Part> Part copy(const Part& part) const {
        std::lock_guard lock(mutex_);
        return part;
    }
    template <class Part> void replace(Part& part, const Part& value) {
        std::lock_guard lock(mutex_);
        part = value;
    }

    mutable std::mutex mutex_;
    Knobs knobs_;
    std::vector<Received> record_;
};

} // namespace readersim
