/*
 * Drives commits of a catalogue context against a back end double and checks what is sent, what
 * the result reports and what the store holds afterwards. A test changes objects in context(),
 * runs commit(), then compares methods() with the expected calls and looks at the result's failed,
 * released and dirtyToClean ids. The double hands out identifiers from 100 here, so a shelf,
 * product and price created in turn become 100, 101 and 102. Pauses and timeouts are stepped
 * through with loop.advance instead of being waited for, so the order of advance and commit
 * matters.
 */
#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/tests/SyncFixture.h"
#include "platform/dispatch/MainQueue.h"

#include <any>
#include <cstdlib>
#include <future>

using namespace payment::catalogue;
using namespace payment::catalogue::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

using ContextSyncTest = SyncFixture;

// The double counts a rule's answers by its text across tests: each refusal gets a tag of
// its own.
json refusal(const char* method, int times) {
    // Static, so tags go on rising from one test to the next; a plain local would give tag 1 every
    // time and make equal rules again.
    static int made = 0;
    json rule = BackendDouble::errorRule(method, {{"code", 409}, {"message", "refused"}});
    // Once the rule has answered this many calls, the catalogue's own answers take over, which is
    // how a later commit can succeed.
    rule["times"] = times;
    rule["tag"] = ++made;
    return rule;
}

// A new shelf "Snacks" with "Crisps" on it at 1.20.
struct NewShelf {
    std::shared_ptr<ZUDProductShelf> shelf;
    std::shared_ptr<ZUDProduct> product;
    std::shared_ptr<ZUDPrice> price;
};

NewShelf newShelfWithProduct(ManagedObjectContext& context) {
    NewShelf made;
    // No back end identifier is passed for the shelf or the product, so a commit has to create
    // them.
    made.shelf = ZUDProductShelf::productShelfInContext(&context, "Snacks", std::nullopt);
    made.product = ZUDProduct::productInContext(&context, "Crisps", std::nullopt);
    made.shelf->addProduct(made.product);
    made.price = made.product->addPriceWithLabel("Bag", payment::Decimal::parse("1.20"));
    return made;
}

// A child's call carries the identifier that came back for its parent, which forces the order
// shelf, product, price.
TEST_F(ContextSyncTest, AParentIsCreatedOnePassBeforeItsChildren) {
    std::vector<std::string> seen;
    std::vector<std::set<ObjectId>> inCommit;
    auto& centre = platform::NotificationCenter::defaultCenter();
    auto started =
        centre.addObserver(kNRVContextSyncManagerNotificationCommitStarted, [&](const auto&) {
            // The vectors are filled without a lock, which relies on both notices arriving on the
            // main queue.
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            seen.push_back("started");
        });
    auto completed =
        centre.addObserver(kNRVContextSyncManagerNotificationCommitCompleted, [&](const auto& n) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            seen.push_back("completed");
            inCommit.push_back(std::any_cast<ObjectIds>(
                n.userInfo.at(kNRVContextSyncManagerNotificationUserInfoSetOfObjectIDsInCommit)));
        });
    NewShelf made = newShelfWithProduct(*context());

    NRVContextSyncCommitResult result = commit();
    // The lambdas hold references to locals of this test, so they must leave the shared centre
    // before the test returns.
    centre.removeObserver(started);
    centre.removeObserver(completed);

    EXPECT_EQ(methods(), (std::vector<std::string>{"createShelf", "createProduct", "createPrice"}));
    EXPECT_EQ(lastCall("createProduct")["shelf_id"], 100);
    EXPECT_EQ(lastCall("createPrice")["product_id"], 101);
    EXPECT_EQ(seen, (std::vector<std::string>{"started", "completed"}));
    // One notice covers the whole commit, although its three objects went out in three dependent
    // calls.
    ASSERT_EQ(inCommit.size(), 1u);
    EXPECT_EQ(inCommit[0], (ObjectIds{made.shelf->objectID(), made.product->objectID(),
                                      made.price->objectID()}));
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(result.dirtyToClean.size(), 3u);
    EXPECT_FALSE(sync->isSyncing());
    EXPECT_FALSE(context()->hasChanges());

    // The store holds the confirmed objects with their relations, the created price picked
    // out of the answered product.
    auto shelf = stored<ZUDProductShelf>(ZUDEntityTypeProductShelf, 100);
    auto product = stored<ZUDProduct>(ZUDEntityTypeProduct, 101);
    auto price = stored<ZUDPrice>(ZUDEntityTypePrice, 102);
    ASSERT_TRUE(shelf && product && price);
    EXPECT_EQ(product->shelf(), shelf);
    EXPECT_EQ(price->product(), product);
    EXPECT_EQ(price->value(), payment::Decimal::parse("1.2"));
    EXPECT_EQ(price->label(), "Bag");
}

// The commit saves what the back end confirmed on its own queue: while the store writes, the
// main queue runs a task of its own, and the commit then ends there with the store up to date.
TEST_F(ContextSyncTest, TheConfirmedChangesAreSavedWhileTheMainQueueRuns) {
    const void* clean = sync->cleanManagedObjectContext().get();
    auto mainRanDuringSave = std::make_shared<std::vector<bool>>();
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        kManagedObjectContextDidSaveNotification, [clean, mainRanDuringSave](const auto& note) {
            // Other contexts post this notification too; the sender's address picks out the saves
            // of the clean context.
            if (note.sender != clean) {
                return;
            }
            // Waiting here would block the very queue that has to run the task, so a save on the
            // main queue is recorded as false instead of hanging the test.
            if (platform::mainQueue().isCurrent()) {
                mainRanDuringSave->push_back(false);
                return;
            }
            // Holds the saving thread inside the store's save until the main queue has run the
            // task. That ends only if the main queue is not itself waiting for the save.
            std::promise<void> ran;
            platform::mainQueue().async([&ran] { ran.set_value(); });
            ran.get_future().wait();
            mainRanDuringSave->push_back(true);
        });
    newShelfWithProduct(*context());

    NRVContextSyncCommitResult result = commit();
    platform::NotificationCenter::defaultCenter().removeObserver(observer);

    // Exactly one entry, and true: the clean context saved once, away from the main queue.
    EXPECT_EQ(*mainRanDuringSave, std::vector<bool>{true});
    EXPECT_EQ(result.dirtyToClean.size(), 3u);
    EXPECT_FALSE(context()->hasChanges());
    EXPECT_TRUE(stored<ZUDPrice>(ZUDEntityTypePrice, 102));
}

TEST_F(ContextSyncTest, ATitleSetBackToItsCommittedValueSendsNothing) {
    download();
    // Forgets the download's own calls, so that methods() below lists just what the commit sends.
    backend().clearRequests();
    auto tea =
        std::dynamic_pointer_cast<ZUDProduct>(access->objectOfEntityType(ZUDEntityTypeProduct, 11));
    ASSERT_TRUE(tea);
    tea->setTitle("Green tea");
    // The second call undoes the first, and what counts is the value compared with the committed
    // one, not that a setter ran. The commit still clears the context's change flag.
    tea->setTitle("Tea");

    NRVContextSyncCommitResult result = commit();

    EXPECT_TRUE(methods().empty());
    EXPECT_TRUE(result.dirtyToClean.empty());
    EXPECT_FALSE(context()->hasChanges());
}

TEST_F(ContextSyncTest, ARefusedChangeIsKeptAndTriedAgainAfterAGrowingPause) {
    answer(withCatalogue({refusal("createShelf", 2)}));
    auto shelf = ZUDProductShelf::productShelfInContext(context().get(), "Snacks", std::nullopt);

    NRVContextSyncCommitResult first = commit();
    EXPECT_EQ(first.failed, ObjectIds{shelf->objectID()});
    EXPECT_TRUE(shelf->isInserted()) << "the local shelf stays";
    EXPECT_EQ(sync->outboxStateForObject(shelf), OutboxState::Failed);

    // The wait comes before the step's commit; createsSeen is the total of createShelf calls since
    // the test began, not those of the step.
    struct Step {
        double wait;
        size_t createsSeen;
    };
    // First pause 2 s, then 4 s.
    const Step steps[] = {{0, 1}, {2, 2}, {2, 2}, {2, 3}};
    for (const Step& step : steps) {
        loop.advance(platform::seconds(step.wait));
        commit();
        auto all = methods();
        EXPECT_EQ(size_t(std::count(all.begin(), all.end(), "createShelf")), step.createsSeen)
            << "after " << step.wait << " s more";
    }
    EXPECT_TRUE(stored<ZUDProductShelf>(ZUDEntityTypeProductShelf, 100));
    EXPECT_FALSE(sync->outboxStateForObject(shelf));
}

TEST_F(ContextSyncTest, ChildrenOfAFailedParentAreReleasedAndSentLater) {
    answer(withCatalogue({refusal("createShelf", 1)}));
    NewShelf made = newShelfWithProduct(*context());

    NRVContextSyncCommitResult result = commit();
    EXPECT_EQ(result.failed, ObjectIds{made.shelf->objectID()});
    // The product and price were never sent, as there was no shelf identifier to send them with,
    // so they count as released and not as failed.
    EXPECT_EQ(result.released, (ObjectIds{made.product->objectID(), made.price->objectID()}));
    EXPECT_FALSE(sync->isSyncing());

    loop.advance(platform::seconds(2));
    result = commit();
    EXPECT_TRUE(result.failed.empty());
    EXPECT_TRUE(result.released.empty());
    // The retried shelf and both children go out in the same second commit, and the children are
    // sent once.
    EXPECT_EQ(methods(), (std::vector<std::string>{"createShelf", "createShelf", "createProduct",
                                                   "createPrice"}));
}

// The call's answer never comes in time; the back end made the shelf all the same. The retry
// reads the catalogue and takes that shelf instead of making a second one.
TEST_F(ContextSyncTest, ATimedOutCreateIsReadBackInsteadOfSentAgain) {
    answer(withCatalogue({BackendDouble::servedRule("createShelf", {{"delay", 2}, {"times", 1}})}));
    auto shelf = ZUDProductShelf::productShelfInContext(context().get(), "Snacks", std::nullopt);

    std::optional<NRVContextSyncCommitResult> first;
    // The block form is used because the clock has to move while the call is still open.
    sync->commitChangesWithCompletionBlock([&](const auto& r) { first = r; });
    // The call must have reached the double before the clock moves, or the timeout could pass with
    // no shelf made there.
    ASSERT_TRUE(waitForRequests(1));
    loop.advance(platform::seconds(options.callTimeout));
    ASSERT_TRUE(loop.runUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first->failed, ObjectIds{shelf->objectID()});

    loop.advance(platform::seconds(options.firstRetryPause));
    NRVContextSyncCommitResult second = commit();
    EXPECT_TRUE(second.failed.empty());
    auto all = methods();
    EXPECT_EQ(std::count(all.begin(), all.end(), "createShelf"), 1);
    EXPECT_EQ(all.back(), "getShelfDetails");
    EXPECT_TRUE(stored<ZUDProductShelf>(ZUDEntityTypeProductShelf, 100));
}

// The back end confirmed the new name but the store cannot take it: the commit fails as a whole
// and the merchant's edit stays, to be sent again.
TEST_F(ContextSyncTest, AStoreThatCannotSaveTheConfirmedChangesFailsTheCommit) {
    download();
    const std::string store = (folder / "store" / ZUDDataManager::kStoreFileName).string();
    // Needs the sqlite3 command line tool. The trigger aborts updates of ProductShelf rows and
    // leaves reading alone; it is added after the download, so it is the commit's save that meets
    // it.
    ASSERT_EQ(std::system(("sqlite3 '" + store +
                           "' \"CREATE TRIGGER full BEFORE UPDATE ON ProductShelf "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END;\"")
                              .c_str()),
              0);
    auto drinks = std::dynamic_pointer_cast<ZUDProductShelf>(
        access->objectOfEntityType(ZUDEntityTypeProductShelf, 3));
    drinks->setName("Cold drinks");

    NRVContextSyncCommitResult result = commit();

    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->is(kNRVContextSyncManagerErrorDomain, NRVContextSyncErrorCleanSave));
    EXPECT_EQ(result.failed, ObjectIds{drinks->objectID()});
    EXPECT_TRUE(result.dirtyToClean.empty());
    EXPECT_EQ(drinks->name(), "Cold drinks");
    // The store keeps the old name while the edited object keeps the new one, so the change is
    // still there to send.
    EXPECT_EQ(stored<ZUDProductShelf>(ZUDEntityTypeProductShelf, 3)->name(), "Drinks");
    EXPECT_EQ(sync->outboxStateForObject(drinks), OutboxState::Failed);
}

TEST_F(ContextSyncTest, AChangeLeftInTheOutboxIsResumedAfterARestart) {
    answer(withCatalogue({refusal("createShelf", 1)}));
    ZUDProductShelf::productShelfInContext(context().get(), "Snacks", std::nullopt);
    ASSERT_EQ(commit().failed.size(), 1u);

    close();
    open();
    // Returns how many changes were taken up again. The clock is not advanced before the next
    // commit: the resumed shelf goes out without the 2 s pause that a refusal brings within one
    // run.
    auto resumed = sync->resumePendingChanges();
    ASSERT_TRUE(resumed.ok());
    EXPECT_EQ(*resumed, 1u);
    NRVContextSyncCommitResult result = commit();

    EXPECT_TRUE(result.failed.empty());
    auto shelf = stored<ZUDProductShelf>(ZUDEntityTypeProductShelf, 100);
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->name(), "Snacks");
}

} // namespace
