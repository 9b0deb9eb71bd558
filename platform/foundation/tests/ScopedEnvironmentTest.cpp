#include "platform/foundation/tests/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Whatever a test sets, and however often, the variable holds what it held before, or is unset
// again, once the scope ends.
TEST(ScopedEnvironment, PutsBackWhatEachVariableHeldBefore) {
    ::setenv("TILL_TEST_HELD", "before", 1);
    ::unsetenv("TILL_TEST_UNSET");
    {
        platform::test::ScopedEnvironment scope{{"TILL_TEST_HELD", std::nullopt},
                                                {"TILL_TEST_UNSET", "one"}};
        EXPECT_EQ(variable("TILL_TEST_HELD"), std::nullopt);
        scope.set("TILL_TEST_UNSET", "two");
        scope.set("TILL_TEST_HELD", "");
        EXPECT_EQ(variable("TILL_TEST_UNSET"), "two");
        EXPECT_EQ(variable("TILL_TEST_HELD"), "");
    }
    EXPECT_EQ(variable("TILL_TEST_HELD"), "before");
    EXPECT_EQ(variable("TILL_TEST_UNSET"), std::nullopt);
    ::unsetenv("TILL_TEST_HELD");
}

} // namespace
