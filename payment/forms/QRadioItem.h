#pragma once

#include <string>

namespace payment {

// One choice of a grouped radio element: the value sent and the text shown.
struct QRadioItem {
    std::string key;
    std::string title;
};

} // namespace payment
