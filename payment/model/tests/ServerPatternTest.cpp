/*
 * Pins down how patterns compiled at run time behave: ICU matching in the first test, refusal and
 * logging in the second. Log lines reach the second test through a sink function that appends to a
 * file-level vector, so the vector is emptied before each count.
 */
#include "payment/model/ServerPattern.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using payment::ServerPattern;

namespace {
std::vector<std::string> logged;
void capture(std::string_view line) {
    logged.emplace_back(line);
}
} // namespace

TEST(ServerPattern, MatchesInIcuSyntax) {
    auto visa = ServerPattern::compile("^4[0-9]{12}(?:[0-9]{3})?$");
    ASSERT_TRUE(visa);
    EXPECT_TRUE(visa->matchesWhole("4111111111111111"));
    EXPECT_FALSE(visa->matchesWhole("5111111111111111"));
    auto word = ServerPattern::compile("\\p{L}+", true);
    EXPECT_EQ(word->firstMatch("12 Grüße!"), "Grüße");
    EXPECT_EQ(word->numberOfMatches("a b c"), 3);
    // The first group takes exactly three digits and the second the rest, so 0301234 splits into
    // 030 and 1234.
    EXPECT_EQ(ServerPattern::compile("(\\d{3})(\\d+)")->replaceAll("0301234", "$1 $2"), "030 1234");
    EXPECT_TRUE(ServerPattern::compile("ABC", true)->find("xabcx"));
}

TEST(ServerPattern, BadPatternsAndRunawayMatchesNeverThrow) {
    logged.clear();
    platform::setLogSink(capture);
    EXPECT_FALSE(ServerPattern::compile("([a-z"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("([a-z"), std::string::npos);

    // Forty a's can be split between the inner and outer plus in exponentially many ways, and the
    // final b makes each of them fail.
    auto runaway = ServerPattern::compile("(a+)+$");
    std::string subject(40, 'a');
    subject += "b";
    logged.clear();
    EXPECT_FALSE(runaway->matchesWhole(subject));
    EXPECT_FALSE(runaway->find(subject));
    // A pattern that keeps running away is reported once, not at every keystroke.
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].find(subject), std::string::npos);
    platform::setLogSink(nullptr);
}
