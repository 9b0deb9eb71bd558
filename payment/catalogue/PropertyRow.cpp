/*
 * Keeps the cells and the mask of held slots in step: a set bit means the vector reaches that
 * slot, so a look-up tests the mask alone before indexing.
 */
#include "payment/catalogue/PropertyRow.h"

namespace payment::catalogue {

const PropertyCell* PropertyRow::find(std::size_t index) const {
    return holds(index) ? &values_[index] : nullptr;
}

PropertyCell* PropertyRow::find(std::size_t index) {
    return holds(index) ? &values_[index] : nullptr;
}

PropertyCell& PropertyRow::set(std::size_t index, PropertyCell value) {
    if (values_.size() <= index) {
        // Slots skipped by the growth keep clear bits, so they still count as empty.
        values_.resize(index + 1);
    }
    held_ |= propertyBit(index);
    return values_[index] = std::move(value);
}

void PropertyRow::erase(std::size_t index) {
    if (holds(index)) {
        held_ &= ~propertyBit(index);
        values_[index] = PropertyCell();
    }
}

void PropertyRow::rename(const ObjectIdRenames& renamed) {
    forEach([&](std::size_t, PropertyCell& value) {
        if (ToOneValue target = value.target()) {
            // An id that was not renamed stays as it is.
            value = PropertyCell(ToOneValue(renamed.permanent(*target).value_or(*target)));
        } else if (ToManyValue* targets = value.heldTargets()) {
            targets->rename(renamed);
        }
    });
}

} // namespace payment::catalogue
