#pragma once

#include "payment/model/Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace payment {

// The values a record holds, by the place of each property in its class's table. Only the set
// ones take room: a catalogue holds many records with a third of their properties unset, and a
// slot is 40 bytes. A mask says which of the first 64 places hold a value; the places past 64
// (no table has that many yet) all keep a slot after the masked ones once one of them is set.
class PropertySlots {
public:
    // The value at `place`; none when it holds no value.
    const Value* at(std::size_t place) const;
    // Sets the value at `place` in a table of `tableSize` places. An unset value frees its slot
    // in the first 64 places, and past them takes none until another place there is set.
    void set(std::size_t place, Value value, std::size_t tableSize);
    // Room for `count` values, for a reader that knows how many it will set.
    void reserve(std::size_t count) { values_.reserve(count); }

private:
    static constexpr std::size_t kMasked = 64;

    std::size_t maskedCount() const;
    // The index in values_ of the slot for `place`, whether it is held or not.
    std::size_t slotOf(std::size_t place) const;

    std::vector<Value> values_;
    std::uint64_t held_ = 0;
};

} // namespace payment
