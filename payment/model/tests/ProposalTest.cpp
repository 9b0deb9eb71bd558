/*
 * Checks that a proposal always comes with a directive, whether it is read from JSON or built by
 * its factory, while the confirmation may be missing. The fixture states for each case what to
 * expect.
 */
#include "payment/model/KLVJSProposal.h"

#include "FixtureFile.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(Proposal, ReadsDirectiveAndOnlyAWellFormedConfirmation) {
    const Json cases = testing::fixtureJson("proposals", "proposals.json");
    ASSERT_TRUE(cases.is_array());
    for (const Json& entry : cases) {
        SCOPED_TRACE(entry["case"].get<std::string>());
        auto proposal = KLVJSProposal::initWithJson(entry["proposal"]);
        ASSERT_EQ(proposal != nullptr, entry["accepted"].get<bool>());
        // A proposal can be accepted although its confirmation is not, so the two are checked
        // separately.
        if (proposal) {
            EXPECT_NE(proposal->directive(), nullptr);
            EXPECT_EQ(proposal->confirmation() != nullptr, entry["confirmation"].get<bool>());
        }
    }
}

TEST(Proposal, FactoryNeedsADirective) {
    auto confirmation = std::make_shared<KLVJSSignupConfirmation>();
    // A confirmation alone is not enough; without a directive the factory returns null.
    EXPECT_EQ(KLVJSProposal::proposalWithDirective(nullptr, confirmation), nullptr);
    auto directive = KLVJSSignupDirective::directiveDismiss();
    auto proposal = KLVJSProposal::proposalWithDirective(directive, confirmation);
    ASSERT_NE(proposal, nullptr);
    EXPECT_EQ(proposal->directive(), directive);
    EXPECT_EQ(proposal->confirmation(), confirmation);
}

} // namespace
} // namespace payment
