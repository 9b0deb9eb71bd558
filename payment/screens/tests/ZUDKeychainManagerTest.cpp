/*
 * Drives ZUDKeychainManager through login sequences over a keychain in memory, a file keychain,
 * one whose writes fail, a private Secret Service, and no keychain at all. Store and the local
 * manager lambdas hand out a fresh manager per call over one keychain and one defaults file, so
 * what a later manager reads must have passed through that storage. login() gives the calls their
 * order: the name first, the password only after success. Two tests also replace the static shared
 * keychain and the log sink, and restore both before they count the logged lines.
 */
#include "payment/screens/ZUDKeychainManager.h"
#include "platform/keychain/tests/MemoryKeychain.h"
#include "platform/keychain/tests/PrivateSecretService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/keychain/FileKeychain.h"
#include "platform/keychain/SecretServiceKeychain.h"

#include <gtest/gtest.h>

#include <fstream>

using payment::ZUDKeychainManager;

namespace {

struct Store {
    // The folder comes first because the defaults file lies in it. Members are destroyed in
    // reverse order, so the folder also outlives the defaults.
    platform::test::TempDir dir;
    std::shared_ptr<platform::test::MemoryKeychain> keychain =
        std::make_shared<platform::test::MemoryKeychain>();
    platform::UserDefaults defaults{dir / "defaults.json"};
    // Each call builds a new manager, so two calls in one test behave like two separate uses of
    // the screen that share only the keychain and the defaults.
    ZUDKeychainManager manager() { return ZUDKeychainManager(keychain, &defaults); }
};

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The login screen's calls: the name before the request, the password after success.
void login(ZUDKeychainManager manager, const std::string& user, const std::string& password,
           bool succeeds) {
    // The name is set even when the login goes on to fail, so the manager has to deal with the
    // previous merchant's password at this point, not when a new password arrives.
    manager.setRememberedUsername(user);
    if (succeeds) {
        manager.setRememberedPassword(password);
    }
}

} // namespace

// Every case starts from an empty Store, runs its steps and is then read through a new manager.
// The expected name and password also determine the other two checks, so a new case needs only its
// steps and these two values.
TEST(ZUDKeychainManager, LoginSequencesLeaveOneItemUnderTheService) {
    struct Case {
        const char* name;
        std::function<void(Store&)> steps;
        std::optional<std::string> user;
        std::optional<std::string> password;
    };
    std::vector<Case> cases = {
        {"first login", [](Store& s) { login(s.manager(), "u@x.de", "P", true); }, "u@x.de", "P"},
        {"failed first login", [](Store& s) { login(s.manager(), "u@x.de", "P", false); }, "u@x.de",
         std::nullopt},
        {"another merchant",
         [](Store& s) {
             login(s.manager(), "u@x.de", "P", true);
             login(s.manager(), "v@x.de", "Q", true);
         },
         "v@x.de", "Q"},
        // The previous merchant's password is never offered under the new name.
        {"another merchant fails",
         [](Store& s) {
             login(s.manager(), "u@x.de", "P", true);
             login(s.manager(), "v@x.de", "Q", false);
         },
         "v@x.de", std::nullopt},
        {"same merchant fails",
         [](Store& s) {
             login(s.manager(), "u@x.de", "P", true);
             // Setting the name that is already stored must keep its password. The mistyped one
             // never reaches the manager because the login fails, so P is still offered.
             login(s.manager(), "u@x.de", "wrong", false);
         },
         "u@x.de", "P"},
        {"password cleared",
         [](Store& s) {
             login(s.manager(), "u@x.de", "P", true);
             s.manager().resetRememberedPassword();
         },
         "u@x.de", std::nullopt},
        {"name cleared",
         [](Store& s) {
             login(s.manager(), "u@x.de", "P", true);
             s.manager().resetRememberedUsernameAndPassword();
         },
         std::nullopt, std::nullopt},
        {"no name: nothing stored",
         [](Store& s) {
             login(s.manager(), "u@x.de", "P", true);
             // Setting no name removes the remembered item, and the password that follows has no
             // account to go under, so Q must not create an item.
             s.manager().setRememberedUsername(std::nullopt);
             s.manager().setRememberedPassword("Q");
         },
         std::nullopt, std::nullopt},
        {"reset with nothing remembered", [](Store& s) { s.manager().resetRememberedPassword(); },
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        c.steps(s);
        auto m = s.manager();
        EXPECT_EQ(m.rememberedUsername(), c.user);
        EXPECT_EQ(m.rememberedPassword(), c.password);
        // In these cases credentials count as valid exactly when a password is remembered; a name
        // alone, as after a failed first login, is not enough.
        EXPECT_EQ(m.keychainHasValidCredentials(), c.password.has_value());
        auto accounts = s.keychain->accounts(ZUDKeychainManager::loginService);
        // A remembered name occupies an item even without a password, so the count follows the
        // name: one after a failed first login, none after the name is cleared.
        EXPECT_EQ(accounts.size(), c.user ? 1u : 0u);
    }
}

// The two items are written straight into the keychain, since logins through the manager would
// leave just one. The name and the password must then both come from the same item.
TEST(ZUDKeychainManager, TheLastListedItemOfSeveralNamesTheMerchant) {
    Store s;
    ASSERT_TRUE(s.keychain->setSecret("com.kelvo.login", "a@x.de", "A"));
    ASSERT_TRUE(s.keychain->setSecret("com.kelvo.login", "b@x.de", "B"));
    auto m = s.manager();
    EXPECT_EQ(m.rememberedUsername(), s.keychain->accounts("com.kelvo.login").back());
    EXPECT_EQ(m.rememberedPassword(), "B");
}

// The legacy items are written through one manager, moved by a second and read by a third, so the
// result cannot depend on state held in a single object.
TEST(ZUDKeychainManager, MigratesTheLegacyItemsOnce) {
    Store s;
    {
        auto m = s.manager();
        m.setLegacyRememberedUsername(std::string("old@x.de"));
        m.setLegacyRememberedPassword(std::string("Old"));
    }
    s.manager().migrateKeyChainIfNecessary();
    auto m = s.manager();
    EXPECT_EQ(m.rememberedUsername(), "old@x.de");
    EXPECT_EQ(m.rememberedPassword(), "Old");
    EXPECT_EQ(m.legacyRememberedUsername(), "");
    EXPECT_TRUE(s.keychain->accounts("com.kelvo.username").empty());
    // This flag is kept in the defaults, beyond the life of the manager that migrated. The second
    // migration below runs on a new manager, which can know of the first only through storage.
    EXPECT_TRUE(s.defaults.boolForKey("com.kelvo.merchant.keychainIsMigrated"));

    // Once migrated, legacy items written later are left alone.
    s.manager().setLegacyRememberedUsername(std::string("late@x.de"));
    s.manager().migrateKeyChainIfNecessary();
    EXPECT_EQ(s.manager().rememberedUsername(), "old@x.de");
    EXPECT_EQ(s.manager().legacyRememberedUsername(), "late@x.de");
}

TEST(ZUDKeychainManager, WithoutAKeychainNothingIsRememberedAndTheLogSaysSoOnce) {
    // Static, so that the sink lambda can reach the lines without a capture; cleared because a
    // repeated run in the same process would otherwise find the earlier ones.
    static std::vector<std::string> lines;
    lines.clear();
    platform::setLogSink([](std::string_view line) { lines.emplace_back(line); });
    ZUDKeychainManager::setSharedKeychain(nullptr);
    // Three managers each try to store a name and a password, yet one line is expected, so the
    // note that the message was given must outlive a single manager.
    for (int i = 0; i < 3; ++i) {
        ZUDKeychainManager m;
        m.setRememberedUsername(std::string("u@x.de"));
        m.setRememberedPassword("P");
        EXPECT_FALSE(m.rememberedUsername());
        EXPECT_FALSE(m.keychainHasValidCredentials());
    }
    // The sink and the shared keychain are restored before the ASSERT, which returns from the test
    // on failure and would leave both in place for the tests after it.
    platform::setLogSink(nullptr);
    ZUDKeychainManager::useSystemKeychain();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not remembered"), std::string::npos);
}

// A keychain file lies on disk in the clear: it remembers the merchant's e-mail and never the
// password, forgets one an older version left there, and the console says so once.
TEST(ZUDKeychainManager, AKeychainFileKeepsTheNameAndNeverThePassword) {
    static std::vector<std::string> lines;
    lines.clear();
    platform::setLogSink([](std::string_view line) { lines.emplace_back(line); });
    platform::test::TempDir dir;
    auto file = dir / "keychain.json";
    auto keychain = std::make_shared<platform::FileKeychain>(file);
    ZUDKeychainManager::setSharedKeychain(keychain);
    platform::UserDefaults defaults(dir / "defaults.json");
    auto manager = [&] {
        return ZUDKeychainManager(keychain, &defaults);
    };

    login(manager(), "u@x.de", "pa55-word", true);
    // The second login repeats the refused password through a new manager; the line count at the
    // end shows that this adds no second message.
    login(manager(), "u@x.de", "pa55-word", true);
    EXPECT_EQ(manager().rememberedUsername(), "u@x.de");
    EXPECT_FALSE(manager().rememberedPassword());
    EXPECT_FALSE(manager().keychainHasValidCredentials());
    EXPECT_EQ(fileText(file).find("pa55-word"), std::string::npos) << fileText(file);

    // Written past the manager, which would refuse it, to stand for a password already in the
    // file.
    ASSERT_TRUE(keychain->setSecret("com.kelvo.login", "u@x.de", "older-pa55"));
    // The read itself has to clean up: it returns no password and also removes the text from the
    // file, while the item keeps its name, as the next two checks show.
    EXPECT_FALSE(manager().rememberedPassword());
    EXPECT_EQ(fileText(file).find("older-pa55"), std::string::npos) << fileText(file);
    EXPECT_EQ(manager().rememberedUsername(), "u@x.de");

    platform::setLogSink(nullptr);
    ZUDKeychainManager::useSystemKeychain();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("keeps no passwords"), std::string::npos) << lines[0];
}

namespace {

// The file keychain with a full disk: reads answer, every write fails.
class FullKeychain final : public platform::Keychain {
public:
    explicit FullKeychain(std::shared_ptr<platform::Keychain> inner) : inner_(std::move(inner)) {}
    platform::Result<void> setSecret(const std::string&, const std::string&,
                                     const std::string&) override {
        return platform::Error("test", 28, "no space left");
    }
    std::optional<std::string> secret(const std::string& service,
                                      const std::string& account) override {
        return inner_->secret(service, account);
    }
    platform::Result<void> removeSecret(const std::string& service,
                                        const std::string& account) override {
        // Removal still works on the inner keychain, unlike a write. A manager that deleted the
        // old item before storing the new one would therefore lose the login, and the test below
        // would notice.
        return inner_->removeSecret(service, account);
    }
    std::vector<std::string> accounts(const std::string& service) override {
        return inner_->accounts(service);
    }
    std::string description() const override { return "a full disk"; }

private:
    std::shared_ptr<platform::Keychain> inner_;
};

} // namespace

TEST(ZUDKeychainManager, AFailedWriteKeepsTheRememberedLogin) {
    Store s;
    login(s.manager(), "u@x.de", "P", true);
    auto full = std::make_shared<FullKeychain>(s.keychain);
    ZUDKeychainManager(full, &s.defaults).setRememberedUsername(std::string("v@x.de"));
    EXPECT_EQ(s.manager().rememberedUsername(), "u@x.de");
    EXPECT_EQ(s.manager().rememberedPassword(), "P");
}

// The same rules on the desktop's Secret Service: one item under the service, stored in place.
TEST(ZUDKeychainManager, KeepsOneItemInARealSecretService) {
    const auto& service = platform::test::PrivateSecretService::forThisProgram();
    ASSERT_EQ(service.failure, "");
    auto keychain = service.connect();
    ASSERT_TRUE(keychain) << "no Secret Service on the private bus";
    platform::test::TempDir dir;
    platform::UserDefaults defaults(dir / "defaults.json");
    auto manager = [&] {
        return ZUDKeychainManager(keychain, &defaults);
    };
    login(manager(), "u@x.de", "P", true);
    login(manager(), "v@x.de", "Q", true);
    login(manager(), "v@x.de", "R", true);
    EXPECT_EQ(keychain->accounts("com.kelvo.login"), std::vector<std::string>{"v@x.de"});
    EXPECT_EQ(manager().rememberedPassword(), "R");
    login(manager(), "w@x.de", "S", false);
    EXPECT_EQ(manager().rememberedUsername(), "w@x.de");
    EXPECT_FALSE(manager().rememberedPassword());
    manager().resetRememberedUsernameAndPassword();
    EXPECT_TRUE(keychain->accounts("com.kelvo.login").empty());
}
