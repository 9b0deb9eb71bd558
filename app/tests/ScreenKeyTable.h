#pragma once

#include <algorithm>
#include <array>
#include <string>

namespace apptest {

// The buttons Return and Escape press on each of the app's screens ("" for none), which Tab
// must reach: one table, which the window tests of each screen take their cases from.
struct ScreenKeys {
    const char* screen;
    const char* defaultButton;
    const char* backButton;
};

inline constexpr std::array<ScreenKeys, 5> screenKeyTable{{
    {"login", "Log in", "Cancel"},
    {"approval", "Done", "Done"},
    {"printer set-up", "", "\u2039 Back"},
    {"page failure", "Retry", ""},
    {"printer failure alert", "Retry", "OK"},
}};

inline const ScreenKeys& screenKeys(const std::string& screen) {
    return *std::find_if(screenKeyTable.begin(), screenKeyTable.end(),
                         [&](const ScreenKeys& row) { return row.screen == screen; });
}

} // namespace apptest
