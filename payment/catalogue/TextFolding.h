#pragma once

#include <string>

namespace payment::catalogue {

// Case- and diacritic-insensitive forms of text, and the ordering of names in file lists.
class TextFolding {
public:
    // Lower-case fold without accents ("Café" -> "cafe").
    static std::u16string foldedCaseAndDiacritics(const std::string& text);
    static std::u16string foldedCase(const std::string& text);
    static bool containsIgnoringCaseAndDiacritics(const std::string& text, const std::string& word);
    static bool equalsIgnoringCase(const std::string& a, const std::string& b);
    static bool beginsWithIgnoringCase(const std::string& text, const std::string& prefix);
    // <0, 0, >0: the current collation with digits compared by numeric value ("Item 9" before
    // "Item 10").
    static int localizedStandardCompare(const std::string& a, const std::string& b);
};

} // namespace payment::catalogue
