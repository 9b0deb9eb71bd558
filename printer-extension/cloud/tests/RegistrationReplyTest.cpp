#include "printer-extension/cloud/RegistrationReply.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A login reply whose "key" is `depth` arrays, one inside the other.
std::string loginReplyWithKeyNested(size_t depth) {
    return R"({"result":{"key":)" + std::string(depth, '[') + std::string(depth, ']') +
           R"(,"retailer_id":"R9","session":"rsession-9","name":"Bakery"}})";
}

TEST(RegistrationReply, AReplyNestedTooDeepIsNotRead) {
    struct Case {
        size_t depth;
        bool read;
        std::string key;
        std::string retailerId;
    };
    const std::string sixty = std::string(60, '[') + std::string(60, ']');
    // Each reply fits in the 4 MiB a reply may have; followed to its end, the deepest would take
    // the reading thread's stack.
    for (const Case& c : {Case{3, true, "[[[]]]", "R9"}, Case{60, true, sixty, "R9"},
                          Case{100, false, "", ""}, Case{1'000'000, false, "", ""}}) {
        RegistrationValues values;
        platform::HttpResponse response{200, loginReplyWithKeyNested(c.depth)};
        EXPECT_EQ(readRegistrationReply(RegistrationLogin, response, values), c.read) << c.depth;
        EXPECT_EQ(values.retailerKey, c.key) << c.depth;
        EXPECT_EQ(values.retailerId, c.retailerId) << c.depth;
    }
}

} // namespace
