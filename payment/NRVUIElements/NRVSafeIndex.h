#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// Array access that answers nothing, or does nothing, where an index is out of range or an
// object missing.

// A pointer to the element, or null when the index is not below the count.
template <typename T> const T* objectAtIndexSafe(const std::vector<T>& array, size_t index) {
    return index < array.size() ? &array[index] : nullptr;
}

// The elements of the part of [location, location + length) inside the array.
template <typename T>
std::vector<T> subarrayWithRangeSafe(const std::vector<T>& array, size_t location, size_t length) {
    if (location >= array.size()) {
        return {};
    }
    size_t end = location + std::min(length, array.size() - location);
    return std::vector<T>(array.begin() + static_cast<std::ptrdiff_t>(location),
                          array.begin() + static_cast<std::ptrdiff_t>(end));
}

// Appends the object; null is ignored.
template <typename T>
void addObjectSafe(std::vector<std::shared_ptr<T>>& array, std::shared_ptr<T> object) {
    if (object) {
        array.push_back(std::move(object));
    }
}
template <typename T> void addObjectSafe(std::vector<T>& array, const std::optional<T>& object) {
    if (object) {
        array.push_back(*object);
    }
}

// Appends the string unless it is missing or empty.
inline void addNonEmptyStringSafe(std::vector<std::string>& array,
                                  const std::optional<std::string>& text) {
    if (text && !text->empty()) {
        array.push_back(*text);
    }
}

} // namespace payment
