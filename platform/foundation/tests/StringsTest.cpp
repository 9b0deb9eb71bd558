/*
 * Checks the strings table parser on its own and then through Bundle, which looks keys up by
 * language. The Bundle tests write small resource folders into a temporary directory. Strict
 * parsing reports an error with its line, while a bundle keeps the good entries of a damaged table
 * and logs the damage.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringsTable.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

TEST(StringsTable, ReadsEntriesCommentsAndEscapes) {
    auto table = StringsTable::parse(R"(/* till page */
"protocolHome" = "https";   // scheme
"quote" = "say \"hi\"\n\ttab \\ \U00e9 \u2028";
"multi"
   =
   "line";
)");
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table->size(), 3u);
    EXPECT_EQ(table->find("protocolHome"), "https");
    EXPECT_EQ(table->find("quote"), "say \"hi\"\n\ttab \\ \xC3\xA9 \xE2\x80\xA8");
    EXPECT_EQ(table->find("multi"), "line");
    EXPECT_FALSE(table->find("absent").has_value());
}

TEST(StringsTable, EscapedSurrogatesBecomeValidUtf8) {
    struct Case {
        const char* escaped;
        const char* utf8;
    };
    // A high and a low surrogate join into one character: D83D and DE00 give 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600, four bytes in UTF-8. A surrogate without its partner becomes U+FFFD
    // (EF BF BD) and what follows is kept. In the last case the first D83D is alone and the second
    // one pairs.
    for (const Case& c : {
             Case{R"(\uD83D\uDE00)", "\xF0\x9F\x98\x80"},
             Case{R"(\Ud83d\Ude00!)", "\xF0\x9F\x98\x80!"},
             Case{R"(\uD83D)", "\xEF\xBF\xBD"},
             Case{R"(\uD83Dx)", "\xEF\xBF\xBDx"},
             Case{R"(\uDE00\uD83D)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{R"(\uD83D\u0041)", "\xEF\xBF\xBD"
                                     "A"},
             Case{R"(\uD83D\uD83D\uDE00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
         }) {
        auto table = StringsTable::parse("\"k\" = \"" + std::string(c.escaped) + "\";");
        ASSERT_TRUE(table.ok()) << c.escaped;
        EXPECT_EQ(table->find("k"), c.utf8) << c.escaped;
    }
}

TEST(StringsTable, SyntaxErrorsAreReportedWithTheLine) {
    for (const char* text : {"\"a\" = \"b\"", "\"a\" \"b\";", "\"a\" = \"b;", "\n\nkey = \"v\";",
                             "\"a\" = \"\\u12\";"}) {
        auto table = StringsTable::parse(text);
        EXPECT_FALSE(table.ok()) << text;
    }
    // Two newlines come before the key, so lines are counted from 1.
    EXPECT_NE(StringsTable::parse("\n\nkey = \"v\";").error().description.find("line 3"),
              std::string::npos);
}

TEST(Bundle, LocalizedStringFallsBackThroughLanguagesToTheKey) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "de.lproj");
    std::filesystem::create_directories(dir / "en.lproj");
    std::ofstream(dir / "de.lproj" / "Localizable.strings") << "\"hello\" = \"Hallo\";";
    std::ofstream(dir / "en.lproj" / "Localizable.strings")
        << "\"hello\" = \"Hello\";\n\"only.en\" = \"English\";";
    std::ofstream(dir / "override.strings") << "\"only.en\" = \"Overridden\";";
    // The order of the languages is the order of the search: "hello" is found in de, "only.en"
    // only in en.
    Bundle bundle(dir.path(), {"de", "en"});
    EXPECT_EQ(bundle.localizedString("hello"), "Hallo");
    EXPECT_EQ(bundle.localizedString("only.en"), "English");
    EXPECT_EQ(bundle.localizedString("till.example.com"), "till.example.com");
    // A table that does not exist gives the key back, just as a missing entry does.
    EXPECT_EQ(bundle.localizedString("hello", "OtherTable"), "hello");

    // Set after the lookups above, so it must take effect on a bundle already in use. It wins only
    // for the keys it holds; "hello" still comes from de.
    bundle.setOverrideStrings(dir / "override.strings");
    EXPECT_EQ(bundle.localizedString("only.en"), "Overridden");
    EXPECT_EQ(bundle.localizedString("hello"), "Hallo");
}

TEST(Bundle, FindsResourcesInLanguageFoldersThenAtTheRoot) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "en.lproj");
    std::ofstream(dir / "Bleep.mp3") << "x";
    std::ofstream(dir / "en.lproj" / "Help.html") << "x";
    Bundle bundle(dir.path(), {"en"});
    // Found at the root, since en.lproj has no such file.
    EXPECT_EQ(bundle.pathForResource("Bleep", "mp3"), dir / "Bleep.mp3");
    EXPECT_EQ(bundle.pathForResource("Help", "html"), dir / "en.lproj" / "Help.html");
    EXPECT_FALSE(bundle.pathForResource("Missing", "png").has_value());
}

namespace {

// A static list, so the sink can be a lambda without captures. It outlives the test and is
// therefore cleared before use.
std::vector<std::string>& loggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

TEST(Bundle, AMalformedTableKeepsWhatParsesAndIsReportedOnceWithFileAndLine) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "en.lproj");
    std::ofstream(dir / "en.lproj" / "Localizable.strings") << "\"first\" = \"One\";\n"
                                                               "\"broken\" = \"no end\n"
                                                               "\"third\" = \"Three\";\n"
                                                               "\"fourth\" \"Four\";\n"
                                                               "\"fifth\" = \"Five\";\n";
    Bundle bundle(dir.path(), {"en"});
    loggedLines().clear();
    // Installed after the bundle is built, so the report has to come from a lookup and not from
    // the constructor.
    setLogSink([](std::string_view line) { loggedLines().emplace_back(line); });
    EXPECT_EQ(bundle.localizedString("first"), "One");
    EXPECT_EQ(bundle.localizedString("third"), "Three");
    EXPECT_EQ(bundle.localizedString("fifth"), "Five");
    EXPECT_EQ(bundle.localizedString("broken"), "broken");
    EXPECT_EQ(bundle.localizedString("fourth"), "fourth");
    setLogSink(nullptr);

    // Five lookups and two bad lines, yet one message, which names the first bad line.
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_NE(loggedLines()[0].find("Localizable.strings"), std::string::npos);
    EXPECT_NE(loggedLines()[0].find("line 2"), std::string::npos) << loggedLines()[0];
}
