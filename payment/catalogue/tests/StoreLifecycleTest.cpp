/*
 * Follows a catalogue store through its life: creation, locking, reopening, refusal, deletion and
 * a crash. Much of the state is inspected from outside, with the sqlite3 program and with stat(),
 * so those checks do not rest on the manager under test. Most tests release the manager before
 * they touch the files or make a second one, because a live manager holds the store's lock. The
 * durability test runs this same program as a child that kills itself, then opens the folder the
 * child leaves behind.
 */
#include "payment/catalogue/tests/CatalogueStoreFixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

// POSIX leaves the declaration of environ to the program; the durability test copies it for its
// child.
extern char** environ;

namespace payment::catalogue::test {
namespace {

// Names the environment variable that hands the store's folder to the child process. Its absence
// is what makes the child's test skip itself in an ordinary run.
constexpr const char* kChildFolderVariable = "CATALOGUE_STORE_CHILD_FOLDER";

// What the sqlite3 program prints for one command on the store.
std::string sqlite3Program(const std::filesystem::path& store, const std::string& command) {
    // Single quotes keep the shell from touching the double quotes that the SQL commands contain,
    // so neither the path nor the command may hold a single quote itself. Error output joins the
    // result, so callers that expect "" also notice a command that failed.
    std::string line = "sqlite3 '" + store.string() + "' '" + command + "' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        // Reads until nothing is left, since a whole schema may be longer than one buffer.
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, read);
        }
        ::pclose(pipe);
    }
    return output;
}

class StoreLifecycleTest : public CatalogueStoreFixture {};

TEST_F(StoreLifecycleTest, TheSchemaHasTheEntitiesTheirRelationsAndWriteAheadLogging) {
    std::filesystem::path store = manager->dataDocumentsPath();
    EXPECT_EQ(store, folder / "catalogue.sqlite");
    // The manager still has the store open here; the program reads it from a process of its own.
    std::string schema = sqlite3Program(store, ".schema");
    // Each piece is searched for by itself, so further columns or another order of tables do not
    // break the test.
    for (const char* expected :
         {"\"ProductShelf\" (\"pk\" INTEGER PRIMARY KEY, \"entity\" TEXT NOT NULL",
          "\"shelf\" INTEGER REFERENCES \"ProductShelf\"(\"pk\")",
          "\"valueAddedTax\" INTEGER REFERENCES \"ValueAddedTax\"(\"pk\")",
          "\"product\" INTEGER REFERENCES \"Product\"(\"pk\")", "\"TransactionItem\" (\"pk\"",
          "\"transaction\" INTEGER REFERENCES \"Transaction\"(\"pk\")",
          "\"productPrice\" INTEGER REFERENCES \"Price\"(\"pk\")", "\"valueAddedTaxLabel\" TEXT",
          "\"ProductShelf_authorizedAgents\" (\"source\" INTEGER NOT NULL REFERENCES "
          "\"ProductShelf\"",
          "\"value\" TEXT", "\"tax\" TEXT"}) {
        EXPECT_NE(schema.find(expected), std::string::npos) << expected << "\n" << schema;
    }
    // WAL mode is recorded in the database file, so another process sees it too. The program ends
    // each row with a newline, which is part of the expected text.
    EXPECT_EQ(sqlite3Program(store, "PRAGMA journal_mode"), "wal\n");
    EXPECT_EQ(sqlite3Program(store, "PRAGMA user_version"), "1\n");
}

TEST_F(StoreLifecycleTest, TheStoreAndItsJournalAreTheOwnersAloneInAFolderOfTheirOwn) {
    // The sale is written so that the -wal and -shm files exist beside the store; the loop below
    // requires both.
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("Cake", std::string("3.20"), nullptr));
    std::filesystem::path store = manager->dataDocumentsPath();
    struct stat info {};
    ASSERT_EQ(::stat(store.parent_path().c_str(), &info), 0);
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type
    // that st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path file = store.string() + suffix;
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
    }
}

// A store, and journals, left readable by others by an older version are the owner's alone
// once opened.
TEST_F(StoreLifecycleTest, AnOpenedStoreAndItsJournalsAreNarrowedToTheOwner) {
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("Cake", std::string("3.20"), nullptr));
    std::filesystem::path store = manager->dataDocumentsPath();
    // The store is closed before the modes are widened, so only the opening below can narrow them
    // again.
    manager->releaseCoreDataStack();
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) {
        std::filesystem::path file = store.string() + suffix;
        // SQLite may delete -wal and -shm when the last connection closes, so only files still
        // there are widened.
        if (std::filesystem::exists(file)) {
            ASSERT_EQ(::chmod(file.c_str(), 0644), 0) << file;
        }
    }
    manager = makeManager();
    ASSERT_TRUE(manager->openStore());
    // The sale written before the release is still there: narrowing the files does not cost their
    // content.
    EXPECT_TRUE(manager->hasPendingTransaction());
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) {
        std::filesystem::path file = store.string() + suffix;
        struct stat info {};
        if (::stat(file.c_str(), &info) == 0) {
            EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
        }
    }
}

// A link at the store's place (or at a journal's or the lock's) is refused rather than followed:
// the file it leads to is neither written nor narrowed.
TEST_F(StoreLifecycleTest, AStoreFileThatIsALinkIsRefusedAndItsTargetLeftAlone) {
    std::filesystem::path store = manager->dataDocumentsPath();
    // Each round puts the link at one of the four names. In the "-wal" round, for example,
    // catalogue.sqlite-wal leads elsewhere while catalogue.sqlite itself does not exist.
    for (const char* linked : {"", "-wal", "-shm", ".lock"}) {
        manager->releaseCoreDataStack();
        for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"}) {
            // remove() takes away a link and not what it leads to, and a missing file is no error,
            // so each round starts without files of the one before.
            std::filesystem::remove(store.string() + suffix);
        }
        std::filesystem::path target = folder / "elsewhere";
        std::ofstream(target, std::ios::trunc) << "someone else's file";
        // The mode is wider than the 0600 a store gets, so narrowing through the link would show
        // in the check below.
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        std::filesystem::create_symlink(target, store.string() + linked);
        manager = makeManager();
        platform::Result<void> opened = manager->openStore();
        ASSERT_FALSE(opened) << "link at " << linked;
        EXPECT_TRUE(opened.error().is(kStoreErrorDomain, StoreErrorOpen)) << linked;
        EXPECT_EQ(manager->managedObjectContext(), nullptr) << linked;
        std::ifstream in(target);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "someone else's file") << linked;
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u) << linked;
        // The link must still be there: a refused opening does not replace it with a store of its
        // own either.
        EXPECT_TRUE(std::filesystem::is_symlink(store.string() + linked)) << linked;
    }
}

// Look-ups by back-end id and by relation never read a whole table, in a new store and in one
// written before the identifiers had their index.
TEST_F(StoreLifecycleTest, LookUpsByIdentifierAndRelationReadAnIndex) {
    std::filesystem::path store = manager->dataDocumentsPath();
    manager->releaseCoreDataStack();
    // Without this index the store looks like one written before it was introduced, and the next
    // opening has to create it again.
    sqlite3Program(store, "DROP INDEX \"Product_identifier\"");
    manager = makeManager();
    ASSERT_TRUE(manager->openStore());
    for (const char* lookUp :
         {"SELECT pk FROM Product WHERE identifier = 1",
          "SELECT pk FROM Price WHERE identifier = 1",
          "SELECT pk FROM ProductShelf WHERE identifier = 1",
          "SELECT pk FROM ValueAddedTax WHERE identifier = 1",
          "SELECT pk FROM TransactionItem WHERE identifier = 1",
          "SELECT pk FROM Product WHERE shelf = 1", "SELECT pk FROM Price WHERE product = 1",
          "SELECT pk FROM TransactionItem WHERE productPrice = 1",
          "SELECT source FROM ProductShelf_authorizedAgents WHERE target = 1"}) {
        // Both checks are needed, because SQLite can report a scan that walks a whole index as
        // "SCAN ... USING COVERING INDEX". A proper look-up reads "SEARCH ... USING ..." and
        // contains no SCAN.
        std::string plan = sqlite3Program(store, std::string("EXPLAIN QUERY PLAN ") + lookUp);
        EXPECT_NE(plan.find("USING "), std::string::npos) << lookUp << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << lookUp << "\n" << plan;
    }
}

TEST_F(StoreLifecycleTest, TheSaleSurvivesARestart) {
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("Cake", std::string("3.20"), nullptr));
    // Releasing gives up the store's lock, without which the second manager could not open the
    // same file.
    manager->releaseCoreDataStack();
    manager = makeManager();
    ASSERT_TRUE(manager->openStore());
    ASSERT_NE(manager->currentTransaction(), nullptr);
    auto items = manager->currentTransaction()->customItems();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    // Prices compare as decimals, so the "3.20" typed in equals 3.2.
    EXPECT_EQ(std::dynamic_pointer_cast<ZUDCustomTransactionItem>(items->front())->price(),
              decimal("3.2"));
}

TEST_F(StoreLifecycleTest, ASecondManagerNeitherOpensNorDeletesALiveStore) {
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("Cake", std::string("3.20"), nullptr));
    auto second = makeManager();
    platform::Result<void> opened = second->openStore();
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().is(kStoreErrorDomain, StoreErrorLocked));
    // A manager that failed to open the store must not delete it either, although it knows the
    // same path.
    EXPECT_FALSE(second->deleteCurrentDatabase());
    EXPECT_FALSE(second->hasValidDatabase());
    EXPECT_TRUE(manager->hasValidDatabase());
    EXPECT_EQ(second->managedObjectContext(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(manager->dataDocumentsPath()));
    EXPECT_TRUE(manager->hasPendingTransaction());
    // The first manager can still write after the second one's attempts, so its lock and
    // connection were not disturbed.
    EXPECT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("Pie", std::string("1"), nullptr));
}

TEST_F(StoreLifecycleTest, AStoreThatCannotBeOpenedIsAnErrorAtOpenAndIsLeftAlone) {
    manager->releaseCoreDataStack();
    std::filesystem::path store = manager->dataDocumentsPath();
    // The journals go as well, so the manager meets nothing but the foreign text in the store's
    // place.
    std::filesystem::remove(store.string() + "-wal");
    std::filesystem::remove(store.string() + "-shm");
    std::ofstream(store, std::ios::trunc) << "not a database, but someone's file";
    manager = makeManager();
    platform::Result<void> opened = manager->openStore();
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().domain, kStoreErrorDomain);
    EXPECT_EQ(manager->managedObjectContext(), nullptr);
    // With no context behind it, the manager reports failure for saving and for selling alike.
    EXPECT_FALSE(manager->saveChanges());
    EXPECT_FALSE(
        manager->addCustomItemToCurrentTransactionWithTitle("Cake", std::string("1"), nullptr));
    std::ifstream in(store);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "not a database, but someone's file");
}

TEST_F(StoreLifecycleTest, AStoreOfANewerVersionIsRefused) {
    manager->releaseCoreDataStack();
    EXPECT_EQ(sqlite3Program(manager->dataDocumentsPath(), "PRAGMA user_version = 2"), "");
    manager = makeManager();
    platform::Result<void> opened = manager->openStore();
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().is(kStoreErrorDomain, StoreErrorVersion));
}

TEST_F(StoreLifecycleTest, TheStoreIsDeletedOnlyWhenNothingIsPending) {
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("Cake", std::string("3.20"), nullptr));
    EXPECT_FALSE(manager->deleteCurrentDatabase());
    EXPECT_TRUE(manager->hasPendingTransaction());
    ASSERT_TRUE(manager->clearCurrentTransaction());
    // The sale is cleared, so the new shelf, which has not been saved, is now the only thing that
    // holds the deletion back.
    auto shelf = ZUDProductShelf::productShelfInContext(context().get(), "Drinks", std::nullopt);
    EXPECT_FALSE(manager->deleteCurrentDatabase());
    // Deleting the unsaved shelf leaves nothing to write, and the same call that was refused above
    // now succeeds.
    context()->deleteObject(shelf);
    EXPECT_TRUE(manager->deleteCurrentDatabase());
    EXPECT_FALSE(std::filesystem::exists(manager->dataDocumentsPath()));
    // The file is gone, but the manager stays usable: it offers a context and reports a valid
    // database.
    ASSERT_NE(manager->managedObjectContext(), nullptr);
    EXPECT_TRUE(manager->hasValidDatabase());
}

TEST_F(StoreLifecycleTest, ExtensionTablesLiveInTheStoreAndTheirWorkKeepsItFromDeletion) {
    // The fixture's manager knows no extension, so it is dropped and its folder emptied before one
    // with new options creates the store there.
    manager.reset();
    std::filesystem::remove_all(folder);
    ZUDDataManagerOptions options;
    options.storeFolder = folder;
    // An extension consists of a name, a step that makes its tables and a question whether they
    // hold unfinished work. IF NOT EXISTS lets the step run again on a store that already has the
    // table.
    options.schemaExtensions.push_back(
        {"outbox",
         [](SqliteConnection& db) {
             return db.exec("CREATE TABLE IF NOT EXISTS \"Outbox\" (\"pk\" INTEGER PRIMARY KEY, "
                            "\"body\" TEXT)");
         },
         [](SqliteConnection& db) -> platform::Result<bool> {
             // count(*) yields one row even for an empty table, so the answer lies in its value: 0
             // means nothing is waiting. A statement that cannot be prepared gives an error
             // instead of an answer.
             auto count = db.prepare("SELECT count(*) FROM \"Outbox\"");
             if (!count) {
                 return count.error();
             }
             auto row = count->step();
             return row && *row && count->integer(0) > 0;
         }});
    manager = ZUDDataManager::create(options);
    ASSERT_TRUE(manager->openStore());
    // The row comes from outside and changes nothing in the manager's context, so only the
    // extension's answer can hold the deletion back.
    EXPECT_EQ(sqlite3Program(manager->dataDocumentsPath(), "INSERT INTO Outbox (body) VALUES (1)"),
              "");
    EXPECT_FALSE(manager->deleteCurrentDatabase());
    EXPECT_EQ(sqlite3Program(manager->dataDocumentsPath(), "DELETE FROM Outbox"), "");
    EXPECT_TRUE(manager->deleteCurrentDatabase());
}

// Run in a child process: adds items to the sale, then dies by SIGKILL right after the commit.
TEST(StoreLifecycleChild, AddsItemsThenIsKilled) {
    const char* childFolder = std::getenv(kChildFolderVariable);
    // In an ordinary run the test has to stop here, since the SIGKILL at its end would take the
    // whole test program down.
    if (!childFolder) {
        GTEST_SKIP() << "runs only as the child of the durability test";
    }
    ZUDDataManagerOptions options;
    options.storeFolder = childFolder;
    auto manager = ZUDDataManager::create(options);
    ASSERT_TRUE(manager->openStore());
    // Each call has to commit its item itself. SIGKILL cannot be caught, so no destructor or exit
    // handler runs afterwards to write anything more.
    for (const char* title : {"Coffee", "Cake", "Juice"}) {
        ASSERT_TRUE(manager->addCustomItemToCurrentTransactionWithTitle(title, std::string("2.50"),
                                                                        nullptr));
    }
    ::kill(::getpid(), SIGKILL);
}

TEST_F(StoreLifecycleTest, ASaleCommittedJustBeforeAKillSurvivesIntact) {
    // The child opens the same folder, so this process must give up the lock first.
    manager->releaseCoreDataStack();
    std::string filter = "--gtest_filter=StoreLifecycleChild.AddsItemsThenIsKilled";
    std::string variable = std::string(kChildFolderVariable) + "=" + folder.string();
    std::vector<std::string> environment{variable};
    for (char** entry = environ; *entry; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    // The pointers lead into the strings of the environment vector, which must therefore be
    // complete by now: growing it later could move the strings. The null pointer added afterwards
    // ends the list, as posix_spawn requires.
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // On Linux this link names the running program, so the child is the same test binary, narrowed
    // by the filter to one test.
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that skipped its test or failed an assertion would exit normally, so death by a
    // signal shows that it got as far as the kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    manager = makeManager();
    ASSERT_TRUE(manager->openStore());
    ASSERT_NE(manager->currentTransaction(), nullptr);
    // Coffee, Cake and Juice were added one by one, and all three must have outlived the process.
    EXPECT_EQ(manager->totalNumberOfItemsInCurrentTransaction(), 3);
    EXPECT_EQ(sqlite3Program(manager->dataDocumentsPath(), "PRAGMA integrity_check"), "ok\n");
}

} // namespace
} // namespace payment::catalogue::test
