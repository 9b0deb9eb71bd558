/*
 * Checks how text from outside is made fit for one console line: what is escaped, what passes
 * unchanged, and where long text is cut. The quoted and bare forms are held to the same
 * expectations.
 */
#include "platform/foundation/OutsideText.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::string_literals;

TEST(OutsideText, ControlCharactersAndSeparatorsAreEscaped) {
    struct Case {
        std::string outside;
        std::string quoted;
    };
    const Case cases[] = {
        {"Total 12.50", R"("Total 12.50")"},
        {"", R"("")"},
        {"1\npayment FAKE approved, transaction FORGED",
         R"("1\npayment FAKE approved, transaction FORGED")"},
        {"a\r\tb", R"("a\r\tb")"},
        {"\x1B[2J\x1B]0;x\x07", R"("\x1B[2J\x1B]0;x\x07")"},
        {"nul\0end"s, R"("nul\x00end")"},
        {"del\x7F", R"("del\x7F")"},
        {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"csi\xC2\x9B", R"("csi\u009B")"},
        {"sep\xE2\x80\xA8line\xE2\x80\xA9", R"("sep\u2028line\u2029")"},
        {"rtl\xE2\x80\xAEgnp.exe\xE2\x81\xA6", R"("rtl\u202Egnp.exe\u2066")"},
        {"bad\xFF\xC3", R"("bad\xFF\xC3")"},
        {"overlong\xC0\xAF", R"("overlong\xC0\xAF")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quotedForConsole(c.outside), c.quoted);
        EXPECT_EQ("\"" + escapedForConsole(c.outside) + "\"", c.quoted);
    }
}

TEST(OutsideText, LongTextIsCutWithItsWholeLengthGiven) {
    EXPECT_EQ(quotedForConsole(std::string(200, 'x')), "\"" + std::string(200, 'x') + "\"");
    // 16 * 1024 * 1024 is 16777216; the count stands outside the closing quote.
    EXPECT_EQ(quotedForConsole(std::string(16 * 1024 * 1024, 'x')),
              "\"" + std::string(200, 'x') + "...\" (16777216 bytes)");
    EXPECT_EQ(escapedForConsole(std::string(201, 'y')), std::string(200, 'y') + "... (201 bytes)");
    // A character that would cross the limit is left out whole, never split.
    std::string euros = std::string(199, 'e') + "\xE2\x82\xAC";
    // The euro sign takes bytes 200 to 202, so only 199 bytes are kept.
    EXPECT_EQ(quotedForConsole(euros), "\"" + std::string(199, 'e') + "...\" (202 bytes)");
    // The limit counts the outside bytes, not the longer escapes.
    std::string newlines;
    for (int i = 0; i < 200; ++i) {
        newlines += "\\n";
    }
    // 200 of the 300 newlines are kept, which makes 400 characters of output.
    EXPECT_EQ(quotedForConsole(std::string(300, '\n')), "\"" + newlines + "...\" (300 bytes)");
}
