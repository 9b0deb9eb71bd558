#pragma once

#include <cstddef>
#include <string>

namespace bench {

// The text of a history list page of `rows` rows as the back end sends it: every key a row may
// carry, each row with values of its own.
std::string historyPageText(std::size_t rows);

} // namespace bench
