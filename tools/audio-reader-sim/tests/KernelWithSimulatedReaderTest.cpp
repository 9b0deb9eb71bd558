/*
 * Runs the driver's payment-kernel calls against the emulated reader and checks both ends: what
 * the caller gets back and what the reader's kernel recorded. A test scripts the reader by copying
 * its kernel contents, changing the copy and putting it back with setKernel(), then makes the
 * driver call through run() and takes a new copy to inspect. The base fixture powers the reader
 * on; EncryptedKernel then adds the private key and the sealed session key.
 * RecordingKernelDelegate plays the host during a transaction.
 */
#include "payment/AudioReaderSDK/EMVKernelDelegate.h"
#include "payment/AudioReaderSDK/tests/RsaTestKeyPair.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gtest/gtest.h>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// Answers each of the kernel's requests with a fixed list and keeps what it was given.
struct RecordingKernelDelegate : payment::EMVKernelDelegate {
    Bytes onCardHolderSelectionRequest(const Bytes& tags) override {
        requests.push_back({0x10, tags});
        return bytesFromHex("DF 01 01 00");
    }
    Bytes onPanCheckingRequest(const Bytes& tags) override {
        requests.push_back({0x20, tags});
        return bytesFromHex("DF 02 01 01");
    }
    Bytes onOnlineProcessingRequest(const Bytes& tags) override {
        requests.push_back({0x30, tags});
        return bytesFromHex("8A 02 30 30");
    }
    void onConfirmOrReverseOnlineRequest(const Bytes& tags) override {
        // Recorded like the other requests but returns nothing, so 0x31 shows up in this list and
        // never among the reader's host answers.
        requests.push_back({0x31, tags});
    }
    std::vector<KernelMessage> requests;
};

struct KernelWithSimulatedReader : DriverFixture {
    void SetUp() override {
        // The loop runs on a virtual clock, so these two seconds pass without real waiting before
        // the reader is powered on.
        loop.advance(std::chrono::seconds(2));
        ASSERT_TRUE(run([this] { return driver->powerOn(); }).ok());
    }

    // Returns a copy: changes to it reach the reader only through setKernel(), and a copy taken
    // before a driver call does not show what that call did.
    KernelContents kernel() { return jack.reader().contents().kernel; }
    void setKernel(const KernelContents& kernel) {
        // The whole contents are read and written back so that replacing the kernel leaves the
        // reader's other contents as they were, including what EncryptedKernel put there.
        auto contents = jack.reader().contents();
        contents.kernel = kernel;
        jack.reader().setContents(contents);
    }
    size_t commandsSent() { return jack.reader().commands().size(); }
};

TEST_F(KernelWithSimulatedReader, ConfigurationIsReadInThePlainWithItsCheck) {
    auto configuration = run([this] { return driver->emvGetConfigurationParameters(); });
    ASSERT_TRUE(configuration.ok());
    EXPECT_EQ(configuration->result(), 0u);
    EXPECT_EQ(configuration->state(), 2u);
    EXPECT_EQ(configuration->version(), 261u);
    EXPECT_EQ(configuration->maxSize(), 500u);
    auto last = jack.reader().commands().back();
    EXPECT_EQ(last.subCommand, 0x21);
    // No decryption key or session key is set in this fixture, and the request is compared as
    // literal bytes, so it must leave the driver unencrypted.
    EXPECT_EQ(last.data, bytesFromHex("03 00 00 00 9B DC"));
}

TEST_F(KernelWithSimulatedReader, AConfigurationThatDoesNotDecodeIsAnError) {
    auto broken = kernel();
    // The tag 9F 02 announces five value bytes but only two follow, so the list cannot be decoded.
    broken.configuration = bytesFromHex("9F 02 05 01 02");
    setKernel(broken);
    auto configuration = run([this] { return driver->emvGetConfigurationParameters(); });
    ASSERT_FALSE(configuration.ok());
    EXPECT_EQ(configuration.error().code, -21);
}

// The reader's kernel behind the encrypted channel: the driver holds the private key whose
// public half sealed the reader's session key.
struct EncryptedKernel : KernelWithSimulatedReader {
    void SetUp() override {
        // Overriding SetUp() hides the base version, so it is called here first; the keys below go
        // to a driver that is already powered on.
        KernelWithSimulatedReader::SetUp();
        const auto& keys = payment::test::RsaTestKeyPair::shared();
        ASSERT_TRUE(driver->emvSetRSADecryptionKey(keys.exponent(), keys.modulus()).ok());
        // Sealing works on a copy of the contents; the reader has the session key only after
        // setContents() below.
        auto contents = jack.reader().contents();
        ASSERT_TRUE(sealSessionKey(contents,
                                   bytesFromHex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"),
                                   keys.modulus()));
        jack.reader().setContents(contents);
    }
};

// Gives bytes that step by 7 modulo 256. They do not repeat within 256 bytes, so a chunk stored at
// the wrong offset changes the result: the byte at offset 64 is 448 mod 256 = 192, not 0.
Bytes counting(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    return bytes;
}

TEST_F(EncryptedKernel, ResetAnswersTheKernelsLimitAndAShortReplyIsAnError) {
    auto reset = run([this] { return driver->emvResetParameters(); });
    ASSERT_TRUE(reset.ok());
    EXPECT_EQ(reset->result(), 0);
    EXPECT_EQ(reset->state(), 1);
    EXPECT_EQ(reset->maxSize(), 4096);
    EXPECT_EQ(kernel().resets, 1u);
    EXPECT_EQ(jack.reader().commands().back().subCommand, 0x20);

    // Taken after the reset above, so writing it back keeps the reset count. The reply is cut to
    // four bytes, which the driver must refuse instead of reporting a partly filled result.
    auto shortReply = kernel();
    shortReply.resetReply = bytesFromHex("00 00 01 10");
    setKernel(shortReply);
    auto refused = run([this] { return driver->emvResetParameters(); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, -21);
    EXPECT_EQ(refused.error().description, "Invalid data received");
}

TEST_F(EncryptedKernel, ParametersGoInChunksWithFlagsTotalsAndOffsets) {
    struct Expected {
        uint8_t flag;
        uint16_t offset;
        size_t size;
    };
    struct Case {
        size_t length;
        std::vector<Expected> chunks;
    };
    // The flag is 2 while more chunks follow and 1 on the last one. 150 bytes split into 64 + 64 +
    // 22; 128 bytes split evenly, so the second full chunk carries flag 1 and no empty chunk
    // follows it.
    const Case cases[] = {
        {150, {{2, 0, 64}, {2, 64, 64}, {1, 128, 22}}},
        {128, {{2, 0, 64}, {1, 64, 64}}},
    };
    for (const auto& c : cases) {
        // Each load starts from a reset kernel. The checks below expect the chunks of this case
        // alone, so those of the previous case must not remain.
        ASSERT_TRUE(run([this] { return driver->emvResetParameters(); }).ok());
        const Bytes parameters = counting(c.length);
        auto loaded = run([&] { return driver->emvLoadParameters(parameters, 64); });
        ASSERT_TRUE(loaded.ok()) << c.length;
        EXPECT_EQ(loaded->result(), 0);
        EXPECT_EQ(loaded->state(), 2);
        EXPECT_EQ(loaded->dataReceived(), static_cast<int>(c.length));
        const auto held = kernel();
        EXPECT_EQ(held.parameters, parameters);
        ASSERT_EQ(held.chunks.size(), c.chunks.size()) << c.length;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_EQ(held.chunks[i].flag, c.chunks[i].flag) << c.length << " #" << i;
            // Every chunk repeats the length of the whole parameter block, not its own size.
            EXPECT_EQ(held.chunks[i].total, c.length);
            EXPECT_EQ(held.chunks[i].offset, c.chunks[i].offset) << c.length << " #" << i;
            EXPECT_EQ(held.chunks[i].data.size(), c.chunks[i].size) << c.length << " #" << i;
        }
    }
}

TEST_F(EncryptedKernel, AChunkSizeUnder64SendsNothing) {
    // Power-on has already sent commands, so the test compares with the count before the call
    // instead of with zero.
    const size_t before = commandsSent();
    // 63 is the largest refused size; the test above loads with 64.
    auto loaded = run([this] { return driver->emvLoadParameters(counting(150), 63); });
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().code, -9);
    EXPECT_EQ(commandsSent(), before);
}

TEST_F(EncryptedKernel, TransactionAsksTheHostUntilTheKernelEndsIt) {
    auto script = kernel();
    // Each entry is one kernel message: its id and the tags it adds. The first three ask the host
    // something, and the message with id 4 ends the transaction.
    script.transaction = {{0x10, bytesFromHex("C9 01 01")},
                          {0x20, bytesFromHex("5A 08 47 61 73 90 01 01 00 10")},
                          {0x30, bytesFromHex("C1 02 00 00")},
                          {4, bytesFromHex("CB 01 81")}};
    setKernel(script);
    auto delegate = std::make_shared<RecordingKernelDelegate>();
    driver->setEmvDelegate(delegate);
    const Bytes start = bytesFromHex("9F 02 06 00 00 00 00 10 00");
    auto transaction = run([&] { return driver->emvInitProcessingWithData(start); });
    ASSERT_TRUE(transaction.ok());

    // The delegate sees the tags collected so far, not just the new ones: the start data first,
    // then each message's tags in order of arrival. The delegate's own answers, such as DF 01 01
    // 00, are not mixed in.
    const Bytes selection = bytesFromHex("9F 02 06 00 00 00 00 10 00 C9 01 01");
    const Bytes panCheck = bytesFromHex("9F 02 06 00 00 00 00 10 00 C9 01 01"
                                        "5A 08 47 61 73 90 01 01 00 10");
    // 9F 53 01 01 comes from neither the start data nor the script. It is added from the online
    // request on and stays last, so CB 01 81 of the final message goes in before it.
    const Bytes online = bytesFromHex("9F 02 06 00 00 00 00 10 00 C9 01 01"
                                      "5A 08 47 61 73 90 01 01 00 10 C1 02 00 00 9F 53 01 01");
    const Bytes confirm = bytesFromHex("9F 02 06 00 00 00 00 10 00 C9 01 01"
                                       "5A 08 47 61 73 90 01 01 00 10 C1 02 00 00 CB 01 81"
                                       "9F 53 01 01");
    EXPECT_EQ(delegate->requests,
              (std::vector<KernelMessage>{
                  {0x10, selection}, {0x20, panCheck}, {0x30, online}, {0x31, confirm}}));
    EXPECT_EQ(transaction->allTags(), confirm);
    EXPECT_EQ(transaction->getProcessingResult(), 0u);
    EXPECT_TRUE(transaction->isSignatureRequired());
    const auto held = kernel();
    EXPECT_EQ(held.startData, start);
    // Three answers for four delegate calls: the closing 0x31 call sends nothing back to the
    // kernel.
    EXPECT_EQ(held.hostAnswers, (std::vector<KernelMessage>{{0x10, bytesFromHex("DF 01 01 00")},
                                                            {0x20, bytesFromHex("DF 02 01 01")},
                                                            {0x30, bytesFromHex("8A 02 30 30")}}));
}

TEST_F(EncryptedKernel, AnUnexpectedCidEndsTheTransaction) {
    auto script = kernel();
    // 0x40 is none of the ids used in the full transaction above. The driver must stop with an
    // error, and the empty answer list shows that it sent no reply to the unknown request.
    script.transaction = {{0x40, bytesFromHex("C1 01 00")}};
    setKernel(script);
    auto transaction =
        run([this] { return driver->emvInitProcessingWithData(bytesFromHex("9F 02 01 05")); });
    ASSERT_FALSE(transaction.ok());
    EXPECT_EQ(transaction.error().code, -21);
    EXPECT_EQ(transaction.error().description, "Invalid CID");
    EXPECT_TRUE(kernel().hostAnswers.empty());
}

} // namespace
} // namespace ascsim
