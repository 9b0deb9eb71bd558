#pragma once

#include <string>
#include <string_view>

// The text as a single-quoted JavaScript string literal that evaluates to exactly that text:
// backslash, quote, line and paragraph separators and every control character are escaped.
std::string javaScriptStringLiteral(std::string_view text);
