/*
 * Names a row within a section and orders positions by section, then row.
 */
#pragma once

#include <compare>

namespace platform::ui {

struct IndexPath {
    long section = 0;
    long row = 0;

    // Arguments come row first, though the fields are stored section first.
    static IndexPath forRow(long row, long section) { return {section, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

} // namespace platform::ui
