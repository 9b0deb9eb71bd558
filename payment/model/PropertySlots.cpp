/*
 * Packs set values densely and finds them by counting mask bits. The mask and the vector must
 * change together, because a wrong bit shifts the slot of later places.
 */
#include "payment/model/PropertySlots.h"

#include <algorithm>
#include <bit>

namespace payment {

std::size_t PropertySlots::maskedCount() const {
    return static_cast<std::size_t>(std::popcount(held_));
}

std::size_t PropertySlots::slotOf(std::size_t place) const {
    if (place >= kMasked) {
        return maskedCount() + (place - kMasked);
    }
    // With places 0, 2 and 5 held, place 5 has two held places below it and so sits in slot 2.
    std::uint64_t below = (std::uint64_t{1} << place) - 1;
    return static_cast<std::size_t>(std::popcount(held_ & below));
}

const Value* PropertySlots::at(std::size_t place) const {
    // Needed because slotOf also answers for empty places: in that example place 3 gives slot 2,
    // which holds the value of place 5.
    if (place < kMasked && !(held_ >> place & 1)) {
        return nullptr;
    }
    std::size_t slot = slotOf(place);
    return slot < values_.size() ? &values_[slot] : nullptr;
}

void PropertySlots::set(std::size_t place, Value value, std::size_t tableSize) {
    std::size_t slot = slotOf(place);
    if (place >= kMasked) {
        if (value.isUnset() && slot >= values_.size()) {
            return;
        }
        // With three masked values and a table of 70, the size becomes 9 and place 66 gets slot 5.
        // The place must be below tableSize.
        values_.resize(std::max(values_.size(), maskedCount() + (tableSize - kMasked)));
        values_[slot] = std::move(value);
        return;
    }
    std::uint64_t bit = std::uint64_t{1} << place;
    if (held_ & bit) {
        if (value.isUnset()) {
            // Later values move down one slot, in step with the bit cleared next.
            values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(slot));
            held_ &= ~bit;
        } else {
            values_[slot] = std::move(value);
        }
    } else if (!value.isUnset()) {
        values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(slot), std::move(value));
        held_ |= bit;
    }
}

} // namespace payment
