#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/tests/SyncFixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace payment::catalogue;
using namespace payment::catalogue::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

using SyncCrashTest = SyncFixture;

// A till process makes a shelf and dies after the back end made it and before the answer was
// saved. The next start reads the back end's catalogue and takes that shelf: nothing is lost
// and nothing is made twice.
TEST_F(SyncCrashTest, ACreateConfirmedBeforeACrashIsReadBackNotSentAgain) {
    answer({BackendDouble::servedRule("createShelf", {{"delay", 30}, {"times", 1}}),
            BackendDouble::catalogueRule(catalogueSeed())});
    close();

    pid_t child = fork();
    if (child == 0) {
        open();
        if (!sync) {
            _exit(4);
        }
        ZUDProductShelf::productShelfInContext(context().get(), "Snacks", std::nullopt);
        sync->commitChangesWithCompletionBlock(nullptr);
        loop.runUntil([] { return false; }, std::chrono::seconds(60));
        _exit(3);
    }
    ASSERT_GT(child, 0);
    bool sent = waitForRequests(1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(sent) << "the child never sent its shelf";
    ASSERT_TRUE(WIFSIGNALED(status));

    open();
    auto resumed = sync->resumePendingChanges();
    ASSERT_TRUE(resumed.ok());
    EXPECT_EQ(*resumed, 1u);
    NRVContextSyncCommitResult result = commit();

    EXPECT_TRUE(result.failed.empty());
    auto all = methods();
    EXPECT_EQ(std::count(all.begin(), all.end(), "createShelf"), 1);
    EXPECT_EQ(all.back(), "getShelfDetails");
    auto shelf = stored<ZUDProductShelf>(ZUDEntityTypeProductShelf, 100);
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->name(), "Snacks");
    EXPECT_FALSE(context()->hasChanges());

    close();
    open();
    EXPECT_EQ(sync->resumePendingChanges().valueOr(99), 0u) << "the outbox is empty";
}

} // namespace
