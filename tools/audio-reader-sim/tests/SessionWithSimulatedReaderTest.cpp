/*
 * Checks how the driver and the emulated reader come to share a session key and exchange messages
 * under it. The fixture loads a test RSA key into the driver, gives the reader a session key
 * sealed for that key and powers it on; a test then transmits and looks at the response and at the
 * commands the reader recorded. In that record a request for the RSA block is type 1 with
 * subcommand 0x0A, an encrypted message 2 with 0x20 and a plain one 2 with 0x21. The number of
 * block requests tells whether the driver reused a session key or asked for a new one.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCSessionCrypto.h"
#include "payment/AudioReaderSDK/MessageResponse.h"
#include "payment/AudioReaderSDK/tests/RsaTestKeyPair.h"
#include "tools/audio-reader-sim/tests/PoweredReaderFixture.h"

#include <gmock/gmock.h>

namespace ascsim {
namespace {

using payment::ASCSessionCrypto;
using payment::MessageResponse;
using payment::test::RsaTestKeyPair;
using platform::Bytes;
using platform::bytesFromHex;

// The cid whose encrypted messages the emulated reader answers with the request's own data.
constexpr uint8_t kEchoCid = 0x01;
const Bytes firstSessionKey = bytesFromHex("000102030405060708090A0B0C0D0E0F");
const Bytes secondSessionKey = bytesFromHex("F0E0D0C0B0A090807060504030201000");

struct SessionWithSimulatedReader : PoweredReaderFixture {
    // The driver's key comes from the key file its setting names.
    void SetUp() override {
        const auto keyFile = uniquePath("session-key") / "driver-key.pem";
        std::filesystem::create_directories(keyFile.parent_path());
        RsaTestKeyPair::shared().writePem(keyFile, 0600);
        defaults.setObject(keyFile.string(),
                           payment::AudioSmartCardReader::kRSADecryptionKeyFileSetting);
        auto loaded = driver->emvLoadRSADecryptionKeySetting(defaults);
        // Removed before the result is checked: a failed ASSERT leaves SetUp at once and would
        // leave the key file on disk.
        std::filesystem::remove_all(keyFile.parent_path());
        ASSERT_TRUE(loaded.ok()) << loaded.error().description;
        jack.reader().setContents(readerWith(firstSessionKey, " 12345 "));
        powerOn();
    }

    // A reader with this serial number whose RSA block seals `sessionKey` for our key.
    AudioReaderContents readerWith(const Bytes& sessionKey, const std::string& serial) {
        auto contents = jack.reader().contents();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_TRUE(sealSessionKey(contents, sessionKey, RsaTestKeyPair::shared().modulus()));
        contents.serialNumber = platform::bytesOf(serial);
        contents.session.echoCid = kEchoCid;
        return contents;
    }

    // Changes the session part in a copy of the contents and hands the whole back without a power
    // cycle, so the driver still holds the session key it had.
    void setSession(const std::function<void(SessionCryptoContents&)>& change) {
        auto contents = jack.reader().contents();
        change(contents.session);
        jack.reader().setContents(contents);
    }

    platform::Result<MessageResponse> transmit(int cid, const Bytes& data, bool encrypted) {
        return run([=, this] { return driver->emvTransmitMessageCID(cid, data, encrypted); });
    }

    // Keeps the order of receipt. A test that counts the commands of one step has to call
    // clearRecord before that step.
    std::vector<ReceivedCommand> commandsOf(uint8_t type, uint8_t subCommand) {
        std::vector<ReceivedCommand> found;
        for (const auto& command : jack.reader().commands()) {
            if (command.type == type && command.subCommand == subCommand) {
                found.push_back(command);
            }
        }
        return found;
    }

    // What the reader received on the encrypted channel, opened with the session key.
    std::vector<Bytes> encryptedRequests(const Bytes& sessionKey) {
        // A message the key cannot open becomes an empty entry, so the count still matches the
        // number of encrypted commands and the comparison of contents fails instead.
        std::vector<Bytes> opened;
        for (const auto& command : commandsOf(2, 0x20)) {
            opened.push_back(ASCSessionCrypto::aesCryptMessage(command.data, false, sessionKey)
                                 .value_or(Bytes{}));
        }
        return opened;
    }
};

TEST_F(SessionWithSimulatedReader, RequestsGoOnTheWireWithTheirCrcPlainOrSealedWithTheSessionKey) {
    struct Case {
        int cid;
        const char* data;
        bool encrypted;
        const char* onTheWire;
    };
    // The wire form is cid, a zero byte, the data length in two bytes with the high one first, the
    // data and a two-byte CRC. An encrypted message is filled with zeros to the 16-byte AES block:
    // 4 + 3 + 2 bytes for 9F0206 take 7 more, while the plain message stays at 6 bytes.
    const Case cases[] = {
        {1, "", true,
         "01000000"
         "76B4"
         "00000000000000000000"},
        {1, "9F0206", true,
         "01000003"
         "9F0206"
         "7111"
         "00000000000000"},
        {3, "", false,
         "03000000"
         "9BDC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onTheWire);
        jack.reader().clearRecord();
        const Bytes data = bytesFromHex(c.data);
        auto response = transmit(c.cid, data, c.encrypted);
        // With no plain command recorded, at(0) throws and fails the test instead of reading past
        // the end.
        const auto sent = c.encrypted ? encryptedRequests(firstSessionKey)
                                      : std::vector<Bytes>{commandsOf(2, 0x21).at(0).data};
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], bytesFromHex(c.onTheWire));
        // For the plain message just the wire form is checked; its response is left unexamined.
        if (c.encrypted) {
            ASSERT_TRUE(response.ok()) << response.error().description;
            EXPECT_EQ(response->cid(), c.cid);
            EXPECT_EQ(response->data().value_or(Bytes{}), data) << "the reader's echo";
        }
    }
}

TEST_F(SessionWithSimulatedReader, RepliesThatFailTheirChecksAreInvalidDataAndKeepTheSessionKey) {
    struct Case {
        bool corruptReplyCrc;
        bool shortReply;
        const char* description;
    };
    for (const auto& c :
         {Case{true, false, "Invalid data checksum"}, Case{false, true, "Invalid data received"}}) {
        SCOPED_TRACE(c.description);
        // Both flags are written in each pass, so the second case also clears the corrupt CRC of
        // the first.
        setSession([&](SessionCryptoContents& session) {
            session.corruptReplyCrc = c.corruptReplyCrc;
            session.shortReply = c.shortReply;
        });
        auto response = transmit(kEchoCid, bytesFromHex("0102"), true);
        ASSERT_FALSE(response.ok());
        EXPECT_EQ(response.error().domain, payment::kASCErrorDomain);
        EXPECT_EQ(response.error().code, -21);
        EXPECT_EQ(response.error().description, c.description);
    }
    // Puts every session field back to its default except the key and the echo cid. The key has to
    // be carried over, or the reader could no longer open what the driver seals with the key it
    // kept.
    setSession([](SessionCryptoContents& session) {
        session = {.sessionKey = session.sessionKey, .echoCid = kEchoCid};
    });
    EXPECT_TRUE(transmit(kEchoCid, {}, true).ok());
    // Three exchanges, two of them failed, but a single block request: a bad reply did not make
    // the driver drop its key.
    EXPECT_EQ(commandsOf(1, 0x0A).size(), 1u);
}

TEST_F(SessionWithSimulatedReader, TheSameReaderReusesItsSessionKeyWithoutAskingForTheRsaBlock) {
    ASSERT_TRUE(transmit(kEchoCid, bytesFromHex("AA"), true).ok());
    ASSERT_TRUE(transmit(kEchoCid, bytesFromHex("BB"), true).ok());
    EXPECT_EQ(commandsOf(1, 0x0A).size(), 1u);
    EXPECT_EQ(commandsOf(2, 0x20).size(), 2u);
}

TEST_F(SessionWithSimulatedReader, AReaderWithoutSerialNumberIsAskedForItsRsaBlockEveryTime) {
    // With FF as its serial number the reader cannot be told from another one, so no key is reused
    // and two messages cost two block requests.
    repowerWith(readerWith(firstSessionKey, "\xFF"));
    jack.reader().clearRecord();
    ASSERT_TRUE(transmit(kEchoCid, bytesFromHex("AA"), true).ok());
    ASSERT_TRUE(transmit(kEchoCid, bytesFromHex("BB"), true).ok());
    EXPECT_EQ(commandsOf(1, 0x0A).size(), 2u);
}

// After a power-off (an unplug powers off too) the reader in the jack may have a new session key,
// under the same serial number and key versions, or be another reader.
TEST_F(SessionWithSimulatedReader, PowerOffForgetsSessionKeysSoTheNextReaderIsAskedForItsOwn) {
    ASSERT_TRUE(transmit(kEchoCid, {}, true).ok());
    // The first reader keeps the serial number and changes the key, the second changes both. A key
    // remembered by serial number across the power-off would fail with the first.
    const std::pair<Bytes, std::string> nextReaders[] = {{secondSessionKey, " 12345 "},
                                                         {firstSessionKey, " 67890 "}};
    for (const auto& [sessionKey, serial] : nextReaders) {
        SCOPED_TRACE(serial);
        repowerWith(readerWith(sessionKey, serial));
        jack.reader().clearRecord();
        auto response = transmit(kEchoCid, bytesFromHex("0102"), true);
        ASSERT_TRUE(response.ok()) << response.error().description;
        EXPECT_EQ(response->data(), bytesFromHex("0102"));
        EXPECT_EQ(commandsOf(1, 0x0A).size(), 1u);
        const auto opened = encryptedRequests(sessionKey);
        ASSERT_EQ(opened.size(), 1u);
        // The header of the opened message: cid 1, a zero byte and data length 2. It reads so only
        // if the driver sealed with this reader's key.
        EXPECT_EQ(Bytes(opened[0].begin(), opened[0].begin() + 4), bytesFromHex("01000002"));
    }
}

// The record kept from before holds the old reader's block: its key fails with the new reader
// and must not be kept as this one's.
TEST_F(SessionWithSimulatedReader, AKeyFromAnOldRecordIsNotKeptWhenTheReaderGivesNoBlock) {
    ASSERT_TRUE(transmit(kEchoCid, {}, true).ok());
    auto contents = readerWith(secondSessionKey, " 12345 ");
    const Bytes block = contents.rsaReply;
    // The reader now seals with the second key but has no block to give, while the block itself is
    // set aside for the last step.
    contents.rsaReply = {};
    repowerWith(contents);
    EXPECT_FALSE(transmit(kEchoCid, {}, true).ok());
    contents.rsaReply = block;
    // No power cycle here, since that would make the driver forget its keys anyway. The next
    // message succeeds only if the failed key was not kept under this serial number.
    jack.reader().setContents(contents);
    auto response = transmit(kEchoCid, {}, true);
    EXPECT_TRUE(response.ok()) << response.error().description;
}

TEST_F(SessionWithSimulatedReader, RefusedRequestsAndKeysChangeNothing) {
    auto tooLong = transmit(kEchoCid, Bytes(507, 0x55), true);
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().description, "Invalid argument: data");
    // The refusal comes before anything is sent, so the reader has recorded no command at all.
    EXPECT_TRUE(jack.reader().commands().empty());

    const auto& pair = RsaTestKeyPair::shared();
    const Bytes shortModulus(pair.modulus().begin(), pair.modulus().begin() + 128);
    EXPECT_FALSE(driver->emvSetRSADecryptionKey(pair.exponent(), shortModulus).ok());
    // No message has gone through in this test yet, so the driver holds no session key and must
    // open the RSA block with the key loaded in SetUp. A refused key that had replaced it would
    // show here.
    EXPECT_TRUE(transmit(kEchoCid, {}, true).ok()) << "the key stays";
    // The same reader again, but the power-off drops the session key, so the last message has to
    // open the block with the RSA key set just before it.
    repowerWith(jack.reader().contents());
    EXPECT_TRUE(driver->emvSetRSADecryptionKey(pair.exponent(), pair.modulus()).ok());
    EXPECT_TRUE(transmit(kEchoCid, {}, true).ok());
}

} // namespace
} // namespace ascsim
