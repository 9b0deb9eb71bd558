#include "platform/keychain/tests/SilentSecretService.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/tests/CapturedStderr.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/keychain/ChosenKeychain.h"
#include "platform/keychain/FileKeychain.h"
#include "platform/keychain/SecretServiceKeychain.h"

#include <gtest/gtest.h>

#include <future>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Short, so that the tests do not wait long for the bounds they show.
const SecretServiceKeychain::Bounds shortBounds{300ms, 300ms};

test::SilentSecretService& silentService() {
    auto& service = test::SilentSecretService::forThisProgram();
    EXPECT_EQ(service.failure, "");
    return service;
}

// Off the main queue a change waits for its own outcome, so once it is back every change made
// before it has been tried.
template <typename Call> auto offTheMainQueue(Call call) {
    return std::async(std::launch::async, call).get();
}

} // namespace

TEST(SecretServiceKeychain, ChoosingGivesUpOnAServiceThatOwnsItsNameAndNeverAnswers) {
    auto& service = silentService();
    EXPECT_FALSE(SecretServiceKeychain::connect(shortBounds));
    EXPECT_TRUE(service.waitForACall()) << "the service was never asked";
}

TEST(SecretServiceKeychain, EveryCallEndsAtItsBoundWhenTheServiceLeavesItUnanswered) {
    silentService();
    SecretServiceKeychain keychain(shortBounds);
    auto stored = keychain.setSecret("svc", "a", "s3cret");
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().code, SecretServiceKeychain::noAnswerCode);
    EXPECT_EQ(stored.error().description.find("s3cret"), std::string::npos);
    auto removed = keychain.removeSecret("svc", "a");
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().code, SecretServiceKeychain::noAnswerCode);
    EXPECT_FALSE(keychain.secret("svc", "a"));
    EXPECT_TRUE(keychain.accounts("svc").empty());
    EXPECT_TRUE(keychain.entries().empty());
}

// The store is chosen while the service stays silent: the main queue goes on at once, keeps
// what it stored meanwhile, and the file the choice falls back to gets it, without the password.
TEST(ChosenKeychain, ALoginMadeWhileTheChoiceWaitsIsKeptOnceItIsMade) {
    silentService();
    HeadlessLoop loop;
    test::TempDir dir;
    auto file = dir / "keychain.json";
    ChosenKeychain keychain([file]() -> std::shared_ptr<Keychain> {
        if (auto service = SecretServiceKeychain::connect(shortBounds)) {
            return service;
        }
        return std::make_shared<FileKeychain>(file);
    });

    ASSERT_TRUE(keychain.setSecret("svc", "token", "t0k"));
    ASSERT_TRUE(keychain.setPassword("com.kelvo.login", "u@x.de", "pa ss"));
    EXPECT_EQ(keychain.secret("svc", "token"), "t0k");
    EXPECT_EQ(keychain.accounts("com.kelvo.login"), std::vector<std::string>{"u@x.de"});

    auto chosen = offTheMainQueue([&] { return keychain.chosen(); });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->description(), FileKeychain(file).description());
    ASSERT_TRUE(offTheMainQueue([&] { return keychain.removeSecret("svc", "nothing"); }));
    EXPECT_EQ(FileKeychain(file).secret("svc", "token"), "t0k");
    EXPECT_EQ(FileKeychain(file).secret("com.kelvo.login", "u@x.de"), "")
        << "a file keeps the name, never the password";
    EXPECT_EQ(keychain.secret("com.kelvo.login", "u@x.de"), "");
}

// A Secret Service that answers the choice and then leaves every call unanswered, as one stuck
// on a prompt does: the main queue never waits, and what it could not store is said once.
TEST(ChosenKeychain, TheMainQueueNeverWaitsOnASilentServiceAndHearsOnceWhatWasNotKept) {
    silentService();
    HeadlessLoop loop;
    test::TempDir dir;
    test::CapturedStderr console(dir / "console.txt");
    ChosenKeychain keychain([] { return std::make_shared<SecretServiceKeychain>(shortBounds); });

    ASSERT_TRUE(keychain.setPassword("com.kelvo.login", "u@x.de", "first"));
    ASSERT_TRUE(keychain.setPassword("com.kelvo.login", "u@x.de", "second"));
    ASSERT_TRUE(keychain.removeSecret("com.kelvo.login", "old@x.de"));
    EXPECT_EQ(keychain.secret("com.kelvo.login", "u@x.de"), "second");
    EXPECT_EQ(keychain.accounts("com.kelvo.login"), std::vector<std::string>{"u@x.de"});

    auto offMain = offTheMainQueue([&] { return keychain.setSecret("svc", "a", "b"); });
    ASSERT_FALSE(offMain) << "a caller that waits is told";
    EXPECT_EQ(offMain.error().code, SecretServiceKeychain::noAnswerCode);

    auto text = console.text();
    const std::string said = "com.kelvo.login could not be kept in the desktop's Secret Service";
    auto first = text.find(said);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(said, first + 1), std::string::npos) << "said more than once: " << text;
    EXPECT_EQ(text.find("svc"), std::string::npos) << "the waiting caller is told instead";
    for (const char* secret : {"first", "second", "u@x.de"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
}
