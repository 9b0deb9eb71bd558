#include "platform/foundation/tests/TempDir.h"
#include "platform/keychain/FileKeychain.h"
#include "platform/keychain/SecretServiceKeychain.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A private session bus with a real Secret Service (the desktop keyring daemon) on it, its
// keyring in a folder of the test's own.
class PrivateSecretService {
public:
    PrivateSecretService() {
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home_.path().c_str(), 1);
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char address[512] = {};
        long pid = -1;
        if (!out || !fgets(address, sizeof address, out) || fscanf(out, "%ld", &pid) != 1) {
            failure = "no private session bus";
        }
        if (out) {
            pclose(out);
        }
        busPid_ = pid_t(pid);
        std::string bus(address);
        bus.erase(bus.find_last_not_of("\r\n") + 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        // The daemon forks away from this command; the password it reads unlocks (and so
        // creates) the login keyring without asking anyone.
        if (failure.empty() &&
            std::system("printf 'till-test' | gnome-keyring-daemon --unlock --components=secrets "
                        ">/dev/null 2>&1") != 0) {
            failure = "the keyring daemon did not start";
        }
    }
    ~PrivateSecretService() {
        std::system("pkill -u \"$(id -u)\" -f 'gnome-keyring-daemon --unlock' >/dev/null 2>&1");
        if (busPid_ > 0) {
            kill(busPid_, SIGTERM);
        }
    }

    std::string failure;

private:
    platform::test::TempDir home_;
    pid_t busPid_ = -1;
};

} // namespace

TEST(FileKeychain, KeepsSecretsInAFileOnlyItsOwnerCanRead) {
    platform::test::TempDir dir;
    auto file = dir / "till" / "keychain.json";
    FileKeychain keychain(file);
    EXPECT_FALSE(keychain.secret("svc", "password"));
    ASSERT_TRUE(keychain.setSecret("svc", "password", "p&ss+word"));
    ASSERT_TRUE(keychain.setSecret("svc", "token", "t0k"));
    EXPECT_EQ(keychain.secret("svc", "password"), "p&ss+word");
    EXPECT_EQ(FileKeychain(file).secret("svc", "token"), "t0k") << "not kept across instances";

    struct stat fileMode {};
    struct stat dirMode {};
    ASSERT_EQ(stat(file.c_str(), &fileMode), 0);
    ASSERT_EQ(stat(file.parent_path().c_str(), &dirMode), 0);
    EXPECT_EQ(fileMode.st_mode & 0777, 0600u);
    EXPECT_EQ(dirMode.st_mode & 0777, 0700u);

    ASSERT_TRUE(keychain.removeSecret("svc", "password"));
    EXPECT_FALSE(keychain.secret("svc", "password"));
    EXPECT_EQ(fileText(file).find("p&ss+word"), std::string::npos);
    EXPECT_EQ(keychain.description().find("t0k"), std::string::npos);
}

TEST(FileKeychain, ACorruptFileIsNotTakenForSecrets) {
    platform::test::TempDir dir;
    auto file = dir / "keychain.json";
    std::ofstream(file) << "not json {";
    FileKeychain keychain(file);
    EXPECT_FALSE(keychain.secret("svc", "a"));
    ASSERT_TRUE(keychain.setSecret("svc", "a", "b"));
    EXPECT_EQ(keychain.secret("svc", "a"), "b");
}

TEST(SecretServiceKeychain, StoresReadsAndRemovesThroughARealSecretService) {
    PrivateSecretService service;
    ASSERT_EQ(service.failure, "");
    auto keychain = SecretServiceKeychain::connect();
    ASSERT_TRUE(keychain) << "no Secret Service on the private bus";
    auto stored = keychain->setSecret("svc", "password", "s3cret");
    ASSERT_TRUE(stored) << stored.error().description;
    EXPECT_EQ(keychain->secret("svc", "password"), "s3cret");
    EXPECT_FALSE(keychain->secret("svc", "other"));
    ASSERT_TRUE(keychain->removeSecret("svc", "password"));
    EXPECT_FALSE(keychain->secret("svc", "password"));
}
