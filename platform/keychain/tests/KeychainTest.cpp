#include "platform/foundation/tests/TempDir.h"
#include "platform/keychain/FileKeychain.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "platform/keychain/tests/PrivateSecretService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace platform;

namespace {

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
    platform::test::PrivateSecretService service;
    ASSERT_EQ(service.failure, "");
    auto keychain = service.connect();
    ASSERT_TRUE(keychain) << "no Secret Service on the private bus";
    auto stored = keychain->setSecret("svc", "password", "s3cret");
    ASSERT_TRUE(stored) << stored.error().description;
    EXPECT_EQ(keychain->secret("svc", "password"), "s3cret");
    EXPECT_FALSE(keychain->secret("svc", "other"));
    ASSERT_TRUE(keychain->removeSecret("svc", "password"));
    EXPECT_FALSE(keychain->secret("svc", "password"));
}
