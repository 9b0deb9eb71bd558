/*
 * Pins down how URL arguments are escaped and read back, and how URLs gain parameters or change
 * their path. The expected strings fix the details callers depend on: parameter order, repeated
 * keys, and a query and fragment that survive edits. Text that cannot be decoded gives no value
 * instead of a partial one.
 */
#include "payment/webservice/URLExtensions.h"

#include <gtest/gtest.h>

using namespace payment;

TEST(URLExtensions, EscapingKeepsOnlyUnreservedCharacters) {
    // Escaping works byte by byte on UTF-8, so the two bytes of é become %C3%A9.
    EXPECT_EQ(KLVStringByEscapingForURLArgument("a b&c=d/\xC3\xA9"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(KLVStringByEscapingForURLArgument("~-._"), "~-._");
    EXPECT_EQ(KLVStringByEscapingForURLArgument("!*'\"();:@&=+$,/?%#[] "),
              "%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20");
}

TEST(URLExtensions, UnescapingReadsPlusAsBlankAndRefusesBrokenText) {
    EXPECT_EQ(KLVStringByUnescapingFromURLQuery("a+b%20c"), "a b c");
    EXPECT_EQ(KLVStringByUnescapingFromURLQuery("%C3%A9"), "\xC3\xA9");
    // A well-formed escape is not enough: the byte FF never occurs in UTF-8, so the result is
    // refused.
    EXPECT_EQ(KLVStringByUnescapingFromURLQuery("%FF"), std::nullopt);
    EXPECT_EQ(KLVStringByUnescapingFromURLQuery("%4"), std::nullopt);
    EXPECT_EQ(KLVStringByUnescapingFromURLQuery("%zz"), std::nullopt);
}

TEST(URLExtensions, AppendedParametersAreSortedEscapedAndKeepTheFragment) {
    Json pairs{{"b", 2}, {"a", "x y"}};
    // The URL has a query already, so the pairs join with & and go in before the fragment.
    EXPECT_EQ(KLVURLByAppendingParameters("app://pay/done?z=1#f", pairs),
              "app://pay/done?z=1&a=x%20y&b=2#f");
    EXPECT_EQ(KLVURLByAppendingParameters("app://pay/done", Json::object()), "app://pay/done?");
    EXPECT_EQ(KLVURLByAppendingParameterName("app://pay", "token", "a/b+c=="),
              "app://pay?token=a%2Fb%2Bc%3D%3D");
}

TEST(URLExtensions, FormEncodedTextParsesPairsLaterOnesWinning) {
    // Splits at the first = only, so c keeps "x=y"; b without = gets an empty value, and the empty
    // piece between && is skipped.
    auto pairs = KLVDictionaryWithFormEncodedString("a=1&b&c=x=y&&a=2");
    ASSERT_TRUE(pairs);
    EXPECT_EQ(*pairs, (std::map<std::string, std::string>{{"a", "2"}, {"b", ""}, {"c", "x=y"}}));
    EXPECT_EQ(KLVDictionaryWithFormEncodedString(std::nullopt), std::nullopt);
    // One undecodable value drops its own pair and leaves the others.
    auto query = KLVQueryDictionary("app://pay?amount=1.50&title=Caf%C3%A9+Bar&bad=%FF#x");
    ASSERT_TRUE(query);
    EXPECT_EQ(*query, (std::map<std::string, std::string>{{"amount", "1.50"},
                                                          {"title", "Caf\xC3\xA9 Bar"}}));
}

TEST(URLExtensions, PathsAreReplacedOrExtendedKeepingQueryAndFragment) {
    EXPECT_EQ(KLVURLByReplacingPathWithPath("https://h.example/x/?q=1#f", "/y"),
              "https://h.example/y?q=1#f");
    // For "../c//d/./" on /a/b, the .. removes b, the double slash collapses and the final ./
    // leaves a trailing slash: /a/c/d/.
    struct Case {
        const char* url;
        const char* relative;
        const char* expected;
    } cases[] = {
        {"https://h.example/a/b?q=1#f", "c", "https://h.example/a/b/c?q=1#f"},
        {"https://h.example/a/b", "../c//d/./", "https://h.example/a/c/d/"},
        {"https://h.example/a/", "/", "https://h.example/a"},
        {"https://h.example", "x", "https://h.example/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KLVURLByAppendingPathWithRelativePath(c.url, c.relative), c.expected)
            << c.url << " + " << c.relative;
    }
}
