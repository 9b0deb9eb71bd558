/*
 * Runs the keychains against real files and private session buses rather than mocks. The file
 * tests plant folders, links and files with chosen modes and owners, then check both what the
 * keychain answers and what is left on disk. The bus tests use one fixture with a working Secret
 * Service and one whose service never takes its name. The last test puts the two stores behind a
 * ChosenKeychain and depends on its steps running in order, the first ones while the choice is
 * still going on.
 */
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/tests/ScopedEnvironment.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/keychain/ChosenKeychain.h"
#include "platform/keychain/FileKeychain.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "platform/keychain/tests/HangingSecretService.h"
#include "platform/keychain/tests/PrivateSecretService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sys/stat.h>

using namespace platform;

namespace {

// Reads the raw text, past the keychain's own parsing. A file that cannot be opened gives an empty
// string.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(FileKeychain, KeepsSecretsInAFileOnlyItsOwnerCanRead) {
    platform::test::TempDir dir;
    // The till folder does not exist yet, so the first setSecret has to make it, and its mode can
    // be checked below.
    auto file = dir / "till" / "keychain.json";
    FileKeychain keychain(file);
    EXPECT_FALSE(keychain.secret("svc", "password"));
    ASSERT_TRUE(keychain.setSecret("svc", "password", "p&ss+word"));
    ASSERT_TRUE(keychain.setSecret("svc", "token", "t0k"));
    EXPECT_EQ(keychain.secret("svc", "password"), "p&ss+word");
    // A second object on the same path has nothing in memory from the first, so the token can only
    // come from the disk.
    EXPECT_EQ(FileKeychain(file).secret("svc", "token"), "t0k") << "not kept across instances";

    struct stat fileMode {};
    struct stat dirMode {};
    ASSERT_EQ(stat(file.c_str(), &fileMode), 0);
    ASSERT_EQ(stat(file.parent_path().c_str(), &dirMode), 0);
    EXPECT_EQ(fileMode.st_mode & 0777, 0600u);
    EXPECT_EQ(dirMode.st_mode & 0777, 0700u);

    ASSERT_TRUE(keychain.removeSecret("svc", "password"));
    EXPECT_FALSE(keychain.secret("svc", "password"));
    // Looks at the bytes in the file, since a lookup that finds nothing would not show that the
    // old secret is gone from disk.
    EXPECT_EQ(fileText(file).find("p&ss+word"), std::string::npos);
    EXPECT_EQ(keychain.description().find("t0k"), std::string::npos);
}

TEST(FileKeychain, AFolderItDidNotMakeKeepsItsModeAndAnOpenOneIsRefused) {
    struct Case {
        const char* name;
        mode_t folderMode;
        bool othersFile;
        bool stored;
    } cases[] = {
        {"own folder", 0755, false, true},
        {"sticky shared folder", 01777, false, true},
        {"sticky shared folder, another user's file", 01777, true, false},
        {"shared folder", 0777, false, false},
        {"group-writable folder", 0770, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersFile && geteuid() != 0) {
            continue; // only root can hand a file to another user
        }
        platform::test::TempDir dir;
        auto folder = dir / "shared";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        // The umask can take bits away from the mode given to mkdir but not from chmod, so a mode
        // such as 0777 is set in a second step.
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        auto file = folder / "keychain.json";
        if (c.othersFile) {
            std::ofstream(file) << R"({"svc":{"a":"planted"}})";
            ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        }
        FileKeychain keychain(file);
        auto stored = keychain.setSecret("svc", "a", "b");
        EXPECT_EQ(bool(stored), c.stored);
        EXPECT_EQ(keychain.secret("svc", "a"),
                  c.stored ? std::optional<std::string>("b") : std::nullopt);
        if (!c.stored) {
            // The file's path contains the folder's, so this one check fits a refusal that names
            // either of them.
            EXPECT_NE(stored.error().description.find(folder.string()), std::string::npos)
                << stored.error().description;
        }
        struct stat folderStat {};
        ASSERT_EQ(stat(folder.c_str(), &folderStat), 0);
        // The mask 07777 takes in the sticky bit, which 0777 would drop: 01777 would then read as
        // 0777 and not match.
        EXPECT_EQ(folderStat.st_mode & 07777, c.folderMode) << "the folder's mode was changed";
    }
}

// In a folder of our own as in a shared one, a file we did not write there is not our secrets:
// neither read nor replaced.
TEST(FileKeychain, AnotherUsersFileOrALinkIsNeitherReadNorReplacedInAPrivateFolder) {
    enum class Planted { othersFile, linkToOthersFile, linkToOwnFile };
    struct Case {
        const char* name;
        Planted planted;
    } cases[] = {
        {"another user's file", Planted::othersFile},
        {"a link to another user's file", Planted::linkToOthersFile},
        {"a link to a file of ours", Planted::linkToOwnFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.planted != Planted::linkToOwnFile && geteuid() != 0) {
            continue; // only root can hand a file to another user
        }
        platform::test::TempDir dir;
        auto folder = dir / "private";
        // Mode 0700 rules the folder out as the reason for a refusal, leaving only the planted
        // file or link.
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        auto file = folder / "keychain.json";
        auto elsewhere = dir / "elsewhere.json";
        std::ofstream(c.planted == Planted::othersFile ? file : elsewhere)
            << R"({"svc":{"a":"planted"}})";
        if (c.planted != Planted::othersFile) {
            std::filesystem::create_symlink(elsewhere, file);
        }
        if (c.planted != Planted::linkToOwnFile) {
            // The owner is changed after the file is written. For the link case it is the target
            // that is given away; the link itself stays ours.
            ASSERT_EQ(lchown(c.planted == Planted::othersFile ? file.c_str() : elsewhere.c_str(),
                             65534, 65534),
                      0);
        }
        FileKeychain keychain(file);
        EXPECT_FALSE(keychain.secret("svc", "a"));
        EXPECT_TRUE(keychain.accounts("svc").empty());
        auto stored = keychain.setSecret("svc", "b", "mine");
        ASSERT_FALSE(stored);
        EXPECT_NE(stored.error().description.find(folder.string()), std::string::npos)
            << stored.error().description;
        // Reading through file follows a link, so this also shows that the link's target was not
        // written to.
        EXPECT_EQ(fileText(file).find("mine"), std::string::npos);
    }
}

TEST(FileKeychain, ACorruptFileIsNotTakenForSecrets) {
    platform::test::TempDir dir;
    auto file = dir / "keychain.json";
    std::ofstream(file) << "not json {";
    FileKeychain keychain(file);
    EXPECT_FALSE(keychain.secret("svc", "a"));
    // Unreadable text counts as an empty store, so the change goes through and a fresh file takes
    // the place of the corrupt one.
    ASSERT_TRUE(keychain.setSecret("svc", "a", "b"));
    EXPECT_EQ(keychain.secret("svc", "a"), "b");
}

TEST(SecretServiceKeychain, StoresReadsAndRemovesThroughARealSecretService) {
    const auto& service = platform::test::PrivateSecretService::forThisProgram();
    ASSERT_EQ(service.failure, "");
    auto keychain = service.connect();
    ASSERT_TRUE(keychain) << "no Secret Service on the private bus";
    auto stored = keychain->setSecret("svc", "password", "s3cret");
    ASSERT_TRUE(stored) << stored.error().description;
    EXPECT_EQ(keychain->secret("svc", "password"), "s3cret");
    // Same service, other account: the lookup has to match both attributes, not the service alone.
    EXPECT_FALSE(keychain->secret("svc", "other"));
    ASSERT_TRUE(keychain->removeSecret("svc", "password"));
    EXPECT_FALSE(keychain->secret("svc", "password"));
}

// Later tests in this program must find the user's folders and bus as they were, unset ones
// unset, not a removed folder or a bus that has gone.
TEST(SecretServiceKeychain, TheTestServicesPutBackTheEnvironmentTheyFound) {
    // Two variables are set and two unset, so putting back a value and putting back an absence are
    // both tested, whatever the machine's own environment is.
    platform::test::ScopedEnvironment before{{"HOME", "/home/cashier"},
                                             {"XDG_DATA_HOME", std::nullopt},
                                             {"XDG_RUNTIME_DIR", "/run/user/1000"},
                                             {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}};
    {
        platform::test::PrivateSecretService service;
        ASSERT_EQ(service.failure, "");
    }
    {
        platform::test::HangingSecretService bus;
        ASSERT_EQ(bus.failure, "");
    }
    // The inner blocks have ended, so both fixtures are destroyed and have restored what they
    // changed; checking inside the blocks would see their own values.
    EXPECT_STREQ(std::getenv("HOME"), "/home/cashier");
    EXPECT_EQ(std::getenv("XDG_DATA_HOME"), nullptr);
    EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), "/run/user/1000");
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
}

// The bus would hold the first keychain use for its whole activation time-out (25 s); the app
// then falls back to its file after a short wait.
TEST(SecretServiceKeychain, AServiceThatNeverStartsIsGivenUpOnSoon) {
    platform::test::HangingSecretService bus;
    ASSERT_EQ(bus.failure, "");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SecretServiceKeychain::connect());
    // The wait for activation is 3 s and the whole choice is bound to 5 s, so 15 s leaves room for
    // a slow machine and still lies well under the bus's 25 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// The store is chosen on a thread of its own while the bus holds the Secret Service's name in
// activation: the main queue goes on at once, finding what it stored meanwhile, while other
// threads wait for the file the choice falls back to, which gets what was stored.
TEST(ChosenKeychain, TheMainQueueNeverWaitsForAHangingSecretService) {
    platform::test::HangingSecretService bus;
    ASSERT_EQ(bus.failure, "");
    platform::HeadlessLoop loop;
    platform::test::TempDir dir;
    auto file = dir / "keychain.json";
    // Stored before the keychain exists, so that this secret can be seen only by reading the file,
    // once that has been chosen.
    ASSERT_TRUE(FileKeychain(file).setSecret("svc", "password", "p&ss"));
    ChosenKeychain keychain([file]() -> std::shared_ptr<Keychain> {
        if (auto service = SecretServiceKeychain::connect()) {
            return service;
        }
        return std::make_shared<FileKeychain>(file);
    });

    // The choice is still waiting on the bus here, so the file's password is not known yet, while
    // the token set next is answered from memory.
    EXPECT_FALSE(keychain.secret("svc", "password"));
    EXPECT_TRUE(keychain.accounts("svc").empty());
    ASSERT_TRUE(keychain.setSecret("svc", "token", "t0k"));
    EXPECT_EQ(keychain.secret("svc", "token"), "t0k");
    EXPECT_FALSE(keychain.chosen());
    EXPECT_EQ(keychain.description(), "a keychain still being opened");

    auto elsewhere =
        std::async(std::launch::async, [&] { return keychain.secret("svc", "password"); });
    // This blocks the main thread until the other one has its answer, so it would hang if choosing
    // the store needed the main queue to run.
    EXPECT_EQ(elsewhere.get(), "p&ss");
    EXPECT_EQ(keychain.secret("svc", "password"), "p&ss") << "the main queue once it is chosen";
    EXPECT_EQ(keychain.secret("svc", "token"), "t0k") << "kept over what the file held";
    EXPECT_EQ(keychain.description(), FileKeychain(file).description());
    // Removing an account that does not exist changes no secret but serves as a marker: changes
    // reach the store in order and a caller off the main queue waits for its own, so once this
    // returns the earlier token has been written.
    auto barrier =
        std::async(std::launch::async, [&] { return keychain.removeSecret("svc", "none"); });
    ASSERT_TRUE(barrier.get());
    // A new FileKeychain reads the disk, not the memory of the keychain under test.
    EXPECT_EQ(FileKeychain(file).secret("svc", "token"), "t0k") << "stored once chosen";
}
