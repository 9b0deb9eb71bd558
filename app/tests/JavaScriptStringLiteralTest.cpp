/*
 * Checks that text becomes a single-quoted JavaScript literal in which quotes, backslashes, line
 * ends and control characters are escaped and other text stays as it is.
 */
#include "app/JavaScriptStringLiteral.h"

#include <gtest/gtest.h>

TEST(JavaScriptStringLiteral, EscapesWhatWouldBreakOrChangeTheLiteral) {
    struct Case {
        std::string text;
        std::string literal;
    };
    // U+2028 and U+2029 are escaped but their neighbour U+2027 is not. The explicit length 7 keeps
    // the NUL inside the text.
    const Case cases[] = {
        {"4006381333931", "'4006381333931'"},
        {"", "''"},
        {"O'Brien", "'O\\'Brien'"},
        {"C:\\till", "'C:\\\\till'"},
        {"a\nb", "'a\\nb'"},
        {"a\rb", "'a\\rb'"},
        {"line\xE2\x80\xA8sep", "'line\\u2028sep'"},
        {"para\xE2\x80\xA9sep", "'para\\u2029sep'"},
        {std::string("nul\0end", 7), "'nul\\u0000end'"},
        {"tab\there", "'tab\\u0009here'"},
        {"\x1B\x1F", "'\\u001B\\u001F'"},
        {"\"double\" </script> \xC3\xA9\xE2\x82\xAC \xE2\x80\xA7",
         "'\"double\" </script> \xC3\xA9\xE2\x82\xAC \xE2\x80\xA7'"},
        {"\x7F", "'\x7F'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(javaScriptStringLiteral(c.text), c.literal) << c.text;
    }
}
