#pragma once

#include "platform/foundation/Bytes.h"

#include <cstddef>

namespace payment {

// The five-byte reply of the kernel's parameter commands: result (two bytes, most significant
// first), state, and a two-byte count whose meaning depends on the command.
class KernelStatusRecord {
public:
    static constexpr size_t kSize = 5;

    int result() const { return result_; }
    int state() const { return state_; }

    // Whether `data` holds every field; shorter data leaves them all 0.
    static bool isComplete(const platform::Bytes& data) { return data.size() >= kSize; }

protected:
    KernelStatusRecord() = default;
    explicit KernelStatusRecord(const platform::Bytes& data);
    int count() const { return count_; }

private:
    int result_ = 0;
    int state_ = 0;
    int count_ = 0;
};

} // namespace payment
