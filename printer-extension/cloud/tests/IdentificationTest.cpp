/*
 * Checks where Identification keeps its values and when a device counts as registered. The tests
 * write through its setters or straight into the user defaults, then compare what the getters
 * return with the text of the files on disk.
 */
#include "printer-extension/cloud/Identification.h"
#include "printer-extension/cloud/SMCloudServices.h"
#include "printer-extension/cloud/tests/CloudFixture.h"

using IdentificationTest = CloudFixture;

TEST_F(IdentificationTest, CredentialsGoToTheKeychainAndTheRestToTheUserDefaults) {
    registerDevice();
    EXPECT_EQ(Identification::getRetailerKey(), "rkey-1");
    EXPECT_EQ(Identification::getDeviceSession(), "dsession-1");
    EXPECT_EQ(Identification::getRetailerName(), "Corner Shop");
    std::string plain = userDefaultsText();
    for (const char* secret : {"rkey-1", "rsession-1", "dsession-1"}) {
        EXPECT_EQ(plain.find(secret), std::string::npos) << secret << " stored in the clear";
        EXPECT_NE(keychainText().find(secret), std::string::npos);
    }
    EXPECT_NE(plain.find("app.till.test.allreceipts.retailer_id"), std::string::npos);
    // Setting no value clears the entry, and the getter then answers with an empty string.
    Identification::setDeviceSession(std::nullopt);
    EXPECT_EQ(Identification::getDeviceSession(), "");
}

TEST_F(IdentificationTest, ACredentialLeftInTheUserDefaultsMovesToTheKeychain) {
    // Written past the setters, these entries stand for credentials that were saved in the user
    // defaults.
    defaults->setObject("old-key", "app.till.test.allreceipts.retailer_key");
    defaults->setObject("old-password", "password");
    EXPECT_EQ(Identification::getRetailerKey(), "old-key");
    EXPECT_EQ(Identification::rememberedPassword(), "old-password");
    // Both values begin with "old-", so one search shows that reading them also removed them
    // there.
    EXPECT_EQ(userDefaultsText().find("old-"), std::string::npos);
    // The entry is gone from the user defaults, so this second read can only be answered by the
    // keychain.
    EXPECT_EQ(Identification::getRetailerKey(), "old-key");
}

TEST_F(IdentificationTest, RegisteredNeedsTheFiveTestedValuesWhateverTheNames) {
    EXPECT_FALSE(SMCloudServices::isRegistered());
    registerDevice();
    Identification::setRetailerName(std::nullopt);
    Identification::setDeviceName(std::nullopt);
    EXPECT_TRUE(SMCloudServices::isRegistered());
    using Setter = void (*)(const std::optional<std::string>&);
    for (Setter clear : {&Identification::setRetailerKey, &Identification::setRetailerId,
                         &Identification::setDeviceId, &Identification::setRetailerSession,
                         &Identification::setDeviceSession}) {
        // Storing all the values again in each round leaves exactly one of them empty, so each of
        // the five is shown to be needed by itself.
        registerDevice();
        clear(std::string());
        EXPECT_FALSE(SMCloudServices::isRegistered());
    }
}

TEST_F(IdentificationTest, TheDescriptionNamesTheResourceVersion) {
    EXPECT_EQ(SMCloudServices::description(), "SMCloudServices version 1.0.0");
}
