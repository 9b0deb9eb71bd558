/*
 * Looks up a section's rows by index, giving null past the end.
 */
#include "payment/NRVUIElements/NRVTableViewSection.h"

namespace payment {

std::shared_ptr<NRVTableViewRow> NRVTableViewSection::rowAtIndex(size_t index) const {
    return index < rows.size() ? rows[index] : nullptr;
}

} // namespace payment
