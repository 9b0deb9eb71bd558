/*
 * Checks how addresses split into their parts, how texts with numbers in them are ordered, and
 * that the desktop opener refuses file addresses.
 */
#include "platform/foundation/URL.h"
#include "platform/foundation/NumericCompare.h"
#include "platform/foundation/URLOpener.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(URL, SplitsSchemeHostAndPort) {
    struct Case {
        const char* text;
        bool valid;
        const char* scheme;
        const char* host;
        int port;
    };
    // A null host means that none is expected, and port -1 that the text names none: the https
    // case expects -1, not 443.
    const Case cases[] = {
        {"https://till.example.com?mobile=iOsV4", true, "https", "till.example.com", -1},
        {"http://127.0.0.1:8123/page", true, "http", "127.0.0.1", 8123},
        {"tel:+4930123456", true, "tel", nullptr, -1},
        {"mailto:shop@example.com", true, "mailto", nullptr, -1},
        {"file:///tmp/x.html", true, "file", nullptr, -1},
        {"no scheme here", false, "", nullptr, -1},
        {"", false, "", nullptr, -1},
    };
    for (const auto& c : cases) {
        auto url = URL::fromString(c.text);
        ASSERT_EQ(url.has_value(), c.valid) << c.text;
        if (!url) {
            continue;
        }
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host().has_value(), c.host != nullptr) << c.text;
        if (c.host) {
            EXPECT_EQ(*url->host(), c.host) << c.text;
        }
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->absoluteString(), c.text);
    }
}

TEST(URL, RefusesTextWithANulByte) {
    // The explicit length, 12 + 1 + 17 = 30, keeps the part after the NUL, which a plain literal
    // would lose.
    EXPECT_FALSE(URL::fromString(std::string("myapp://done\0https://elsewhere", 30)));
}

TEST(NumericCompare, DigitRunsCompareByValue) {
    struct Case {
        const char* left;
        const char* right;
        int sign;
    };
    // 10.10 is above 10.9 because 10 is more than 9, although the character 1 sorts before 9.
    // Leading zeros do not count, so 1.01 equals 1.1.
    const Case cases[] = {
        {"10.10", "10.9", 1}, {"10.9", "10.10", -1}, {"11.0", "11.0", 0},
        {"11", "11.0", -1},   {"9", "10", -1},       {"1.01", "1.1", 0},
        {"12", "11.4", 1},    {"", "", 0},           {"a2", "a10", -1},
    };
    for (const auto& c : cases) {
        int r = numericCompare(c.left, c.right);
        // Reduces the result to -1, 0 or 1, since only its sign matters here.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.left << " vs " << c.right;
    }
}

TEST(DesktopURLOpener, NeverHandsLocalFilesToTheDesktop) {
    DesktopURLOpener opener;
    auto file = URL::fromString("file:///etc/passwd");
    // The address must parse, so that the refusals below come from the opener.
    ASSERT_TRUE(file.has_value());
    EXPECT_FALSE(opener.canOpenURL(*file));
    EXPECT_FALSE(opener.openURL(*file));
}
