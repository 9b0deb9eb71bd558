/*
 * Runs the magnetic head protocol functions against a scripted transport instead of hardware. A
 * test queues replies, calls a function with the head as its context, and then checks the return
 * code, the decoded result and the request bytes that were recorded. Replies must be queued before
 * the call, because the transport answers at once and an empty queue counts as silence.
 * Registrations live in a bounded table outside the tests, so each context has to be removed
 * again.
 */
#include "payment/AudioReaderSDK/EmsrProtocol.h"
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/EMSRDeviceInfo.h"
#include "payment/AudioReaderSDK/EMSRKeysInfo.h"

#include "platform/foundation/Bytes.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>

namespace payment {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// A head behind the library's transport: answers each request with the next scripted reply (none
// left, or an empty optional: no reply) and records what it was sent.
struct ScriptedHead {
    // The object's own address is the context the library looks up, so a head must stay where it
    // was constructed; a copy would not be registered.
    ScriptedHead() { emsrSetCallbacks(this, &ScriptedHead::transport); }
    // Left registered, the context would point at a dead object and keep one of the limited slots
    // from later tests.
    ~ScriptedHead() { emsrRemoveCallbacks(this); }

    // Static because the library takes a plain function pointer; the object comes back through
    // `context`. The result is the reply's size, or -1 for no reply.
    static int transport(void* context, const uint8_t* request, int length, uint8_t* reply,
                         int limit) {
        auto* head = static_cast<ScriptedHead*>(context);
        // Recorded before a reply is chosen, so requests that go unanswered are counted too.
        head->requests.emplace_back(request, request + length);
        // An empty queue and a queued empty optional both mean silence, but only the second has
        // something to remove. Without the pop, a scripted silence would block the replies queued
        // behind it.
        if (head->replies.empty() || !head->replies.front()) {
            if (!head->replies.empty()) {
                head->replies.pop_front();
            }
            return -1;
        }
        Bytes answer = *head->replies.front();
        head->replies.pop_front();
        const int size = static_cast<int>(answer.size());
        // A reply over the limit is not copied, yet its real size is still returned. This is how
        // the case with `kEmsrFrameSize + 1` bytes reaches the length check without writing past
        // the buffer.
        if (size <= limit) {
            std::copy(answer.begin(), answer.end(), reply);
        }
        return size;
    }

    void answer(std::string_view hex) { replies.emplace_back(bytesFromHex(hex)); }
    void answer(Bytes bytes) { replies.emplace_back(std::move(bytes)); }
    void silence() { replies.emplace_back(std::nullopt); }

    // The front is the next reply to give. Tests may add more between calls, and unused ones are
    // dropped with the head.
    std::deque<std::optional<Bytes>> replies;
    std::vector<Bytes> requests;
};

// A successful reply frame around `data`.
Bytes reply(const Bytes& data) {
    // The zero fill also sets byte 1, the status, to success. Bytes 2 and 3 hold the data length,
    // most significant byte first: 300 data bytes give 01 2C.
    Bytes frame(kEmsrHeaderSize + data.size(), 0);
    frame[0] = 0x51;
    frame[2] = static_cast<uint8_t>(data.size() >> 8);
    frame[3] = static_cast<uint8_t>(data.size() & 0xFF);
    std::copy(data.begin(), data.end(), frame.begin() + kEmsrHeaderSize);
    return frame;
}

TEST(EmsrProtocolTest, RepliesGiveTheirCodesAndTexts) {
    struct Case {
        std::optional<Bytes> reply;
        int code;
        const char* text;
    };
    // A non-zero status becomes -11000 minus its value: 0x15 is 21, hence -11021. Three bytes are
    // less than a header and count as no reply. A header that declares 0x0A bytes with six present
    // gives -6, and that check comes before the status. The first byte may be 00 or 51.
    const Case cases[] = {
        {bytesFromHex("00 00 00 00"), 0, "Operation successful"},
        {bytesFromHex("51 04 00 00"), -11004, "Encrypted magnetic head command syntax error"},
        {bytesFromHex("51 01 00 00"), -11001, "Encrypted magnetic head invalid command sent"},
        {bytesFromHex("51 06 00 00"), -11006, "Encrypted magnetic head no data available"},
        {bytesFromHex("51 15 00 00"), -11021, "Encrypted magnetic head is tampered"},
        {bytesFromHex("51 17 00 00"), -11023, "Encrypted magnetic head hardware failure"},
        {bytesFromHex("51 07 00 00"), -11007, "Unknown error"},
        {bytesFromHex("00 00 00"), -11005,
         "Encrypted magnetic head command no response from the magnetic chip"},
        {std::nullopt, -11005,
         "Encrypted magnetic head command no response from the magnetic chip"},
        {bytesFromHex("00 00 00 0A 01 02 03 04 05 06"), -6, "Timeout expired"},
        // A status with a short body is still short first: nothing past the reply is read.
        {bytesFromHex("51 04 00 02 01"), -6, "Timeout expired"},
        {Bytes(kEmsrFrameSize + 1, 0), -11020, "Encrypted magnetic head invalid data length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply ? platform::hexString(*c.reply) : "no reply");
        ScriptedHead head;
        // Pushed directly because the case may hold an empty optional, which the `answer` helpers
        // cannot express.
        head.replies.push_back(c.reply);
        // This call has no output parameter, so its return value shows the reply's code alone.
        const int code = emsrCheckCardRead(&head);
        EXPECT_EQ(code, c.code);
        EXPECT_STREQ(PREFIX_getErrorDescription(code), c.text);
    }
}

TEST(EmsrProtocolTest, EachFunctionSendsItsFrame) {
    struct Case {
        const char* name;
        std::function<int(void*)> call;
        const char* request;
    };
    // The lambdas write into these locals by reference, so they must outlive `cases`. Their values
    // do not matter here.
    int i = 0;
    bool b = false;
    Bytes bytes;
    std::string text;
    std::vector<int> numbers;
    // A request has the same four-byte header as a reply, with the length in bytes 2 and 3,
    // followed by the data. Model and firmware requests have no data at all, so their length is 0.
    const Case cases[] = {
        {"enable", [&](void* c) { return emsrEnable(c, true); }, "51 00 00 02 01 01"},
        {"disable", [&](void* c) { return emsrEnable(c, false); }, "51 00 00 02 01 00"},
        {"check", [&](void* c) { return emsrCheckCardRead(c); }, "51 00 00 01 02"},
        {"tracks", [&](void* c) { return emsrGetTracksRead(c, i); }, "51 00 00 01 04"},
        {"tamper mode", [&](void* c) { return emsrEnterTamperMode(c); }, "51 00 00 01 05"},
        {"tampered", [&](void* c) { return emsrIsTampered(c, b); }, "51 00 00 02 28 10"},
        {"key version", [&](void* c) { return emsrGetKeyVersion(c, 0x20, i); },
         "51 00 00 02 28 20"},
        {"encryptions", [&](void* c) { return emsrGetSupportedEncryptions(c, numbers); },
         "51 00 00 01 30"},
        {"set encryption",
         [&](void* c) {
             // The data is 31, the type, the key id, then the extra bytes, five in all. A key id
             // of -1 leaves its byte out, as the next case shows with a length of 3.
             return emsrSetEncryption(c, 4, 0x10, {0xAA, 0xBB});
         },
         "51 00 00 05 31 04 10 AA BB"},
        {"set encryption without key", [&](void* c) { return emsrSetEncryption(c, 4, -1, {0xAA}); },
         "51 00 00 03 31 04 AA"},
        {"dukpt", [&](void* c) { return emsrGetDUKPTSerial(c, bytes); }, "51 00 00 01 32"},
        {"mask", [&](void* c) { return emsrConfigMaskedData(c, true, 6, 4); },
         "51 00 00 04 34 01 06 04"},
        {"card data", [&](void* c) { return emsrGetEncryptedCardData(c, bytes); },
         "51 00 00 02 22 A7"},
        {"key",
         [&](void* c) {
             // The given bytes are the whole data; no command byte is put before them, so the
             // caller supplies the complete content.
             return emsrLoadKey(c, {0x01, 0x02, 0x03});
         },
         "51 00 00 03 01 02 03"},
        {"model", [&](void* c) { return emsrGetDeviceModel(c, text); }, "01 00 00 00"},
        {"firmware", [&](void* c) { return emsrGetFirmwareVersion(c, i); }, "01 00 00 00"},
        {"security", [&](void* c) { return emsrGetSecurityVersion(c, i); }, "01 00 00 01 01"},
        {"serial", [&](void* c) { return emsrGetSerialNumber(c, bytes); }, "02 00 00 01 0C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHead head;
        // A success without data lets every call finish after one request; a refusal would make
        // `emsrSetEncryption` send a second. Calls that need a body fail on this reply, so the
        // return code is ignored.
        head.answer("00 00 00 00");
        c.call(&head);
        ASSERT_EQ(head.requests.size(), 1u);
        EXPECT_EQ(platform::hexString(head.requests[0]),
                  platform::hexString(bytesFromHex(c.request)));
    }
}

// Each field the text reads must lie inside the reply: a shorter body is refused, not over-read.
TEST(EmsrProtocolTest, BodiesTooShortOrTooLongForTheirResultAreRefused) {
    struct Case {
        const char* name;
        std::function<int(void*)> call;
        // A body size the function must not accept. For device information 17 is one short of the
        // 18 bytes it needs, while 33 is too long for the serial number.
        size_t refusedSize;
    };
    int i = 0;
    bool b = false;
    Bytes bytes;
    std::string text;
    std::vector<int> numbers;
    EmsrDeviceInformation info;
    const Case cases[] = {
        {"tracks", [&](void* c) { return emsrGetTracksRead(c, i); }, 0},
        {"tampered", [&](void* c) { return emsrIsTampered(c, b); }, 0},
        {"key version", [&](void* c) { return emsrGetKeyVersion(c, 1, i); }, 5},
        {"model", [&](void* c) { return emsrGetDeviceModel(c, text); }, 15},
        {"firmware", [&](void* c) { return emsrGetFirmwareVersion(c, i); }, 17},
        {"info", [&](void* c) { return emsrGetInfo(c, info); }, 17},
        {"dukpt", [&](void* c) { return emsrGetDUKPTSerial(c, bytes); }, 17},
        {"serial", [&](void* c) { return emsrGetSerialNumber(c, bytes); }, 33},
        {"encryptions", [&](void* c) { return emsrGetSupportedEncryptions(c, numbers); }, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHead head;
        // The header declares exactly the bytes that follow, so the frame itself is sound and the
        // refusal must come from the function's own size check.
        head.answer(reply(Bytes(c.refusedSize, 0x31)));
        EXPECT_EQ(c.call(&head), kEmsrInvalidDataLength);
    }
}

TEST(EmsrProtocolTest, KeyListSkipsVersionZeroAndReadsOnlyWholeEntries) {
    ScriptedHead head;
    // The first byte is the tamper flag, then come entries of five bytes: an id and a four-byte
    // version, most significant byte first. Here they are 01 with version 2 and 20 with version 0.
    head.answer(reply(bytesFromHex("00 01 00 00 00 02 20 00 00 00 00")));
    EmsrKeyList list;
    // On success the return value is the number of data bytes, 1 + 2 * 5 = 11, not the number of
    // keys.
    EXPECT_EQ(emsrGetKeyInfo(&head, list), 11);
    // The raw list still holds the key with version 0; it is `EMSRKeysInfo` that drops it below.
    ASSERT_EQ(list.keys.size(), 2u);
    EXPECT_EQ(list.keys[0].keyID, 1);
    EXPECT_EQ(list.keys[0].keyVersion, 2);
    EXPECT_EQ(list.keys[1].keyID, 0x20);
    EXPECT_EQ(list.keys[1].keyVersion, 0);

    EMSRKeysInfo info(list);
    ASSERT_EQ(info.keys().size(), 1u);
    EXPECT_EQ(info.keys()[0].keyName, "AES256 Encryption");
    EXPECT_EQ(info.keys()[0].keyVersion, 2);
    EXPECT_FALSE(info.tampered());
    EXPECT_EQ(info.getKeyVersion(1), 2);
    EXPECT_EQ(info.getKeyVersion(0x20), 0);

    // Ten bytes are the flag, one whole entry and four bytes of another. The same list is passed
    // again, so the call must replace the two earlier keys rather than add to them.
    head.answer(reply(bytesFromHex("01 10 00 00 01 00 02 00 00 00")));
    EXPECT_EQ(emsrGetKeyInfo(&head, list), 10);
    ASSERT_EQ(list.keys.size(), 1u) << "the second entry lacks its last byte";
    EXPECT_EQ(list.keys[0].keyVersion, 0x100);
    EXPECT_TRUE(EMSRKeysInfo(list).tampered());
    EXPECT_EQ(EMSRKeysInfo(list).keys()[0].keyName, "TMK");
}

TEST(EmsrProtocolTest, KeyNames) {
    const std::pair<int, const char*> cases[] = {
        {1, "AES256 Encryption"}, {2, "AES256 KEK"}, {0x10, "TMK"}, {0x20, "DUKPT"}, {3, "Unknown"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(EMSRKeysInfo::keyName(id), name) << id;
    }
}

TEST(EmsrProtocolTest, DeviceInformationFromItsTwoReplies) {
    const std::string ident = "EMSR-HEAD";
    // The identity body is a 16-byte zero-padded name, then the security version as two bytes,
    // major first: 02 05 becomes 2 * 100 + 5 = 205.
    Bytes identity(16, 0);
    std::copy(ident.begin(), ident.end(), identity.begin());
    identity.push_back(0x02);
    identity.push_back(0x05);

    ScriptedHead head;
    // Queued in the order `emsrGetInfo` asks: identity first, serial number second.
    head.answer(reply(identity));
    head.answer(reply(bytesFromHex("12 34 AB")));
    EmsrDeviceInformation info;
    ASSERT_EQ(emsrGetInfo(&head, info), 0);
    EXPECT_EQ(platform::hexString(head.requests[0]), "01 00 00 01 01");
    EXPECT_EQ(platform::hexString(head.requests[1]), "02 00 00 01 0C");
    EMSRDeviceInfo record(info);
    EXPECT_EQ(record.ident(), "EMSR-HEAD");
    EXPECT_EQ(record.securityVersion(), 205);
    // Without bytes 18 and 19 the firmware version takes the value of the security version.
    EXPECT_EQ(record.firmwareVersion(), 205) << "18 bytes: no firmware version of its own";
    EXPECT_EQ(record.securityVersionString(), "2.05");
    // A three-byte serial number is filled with zeros to 16 bytes, so the text has 32 digits in
    // every case.
    EXPECT_EQ(record.serialNumberString(), "1234AB00000000000000000000000000");

    // Two more bytes make 20, and 0B 07 is the firmware version: 11 * 100 + 7 = 1107, shown as
    // 11.07. Reusing `info` also shows that the old serial number is overwritten.
    identity.push_back(0x0B);
    identity.push_back(0x07);
    head.answer(reply(identity));
    head.answer(reply(Bytes(16, 0xAB)));
    ASSERT_EQ(emsrGetInfo(&head, info), 0);
    EXPECT_EQ(EMSRDeviceInfo(info).firmwareVersionString(), "11.07");
    std::string digits;
    for (int k = 0; k < 16; ++k) {
        digits += "AB";
    }
    EXPECT_EQ(EMSRDeviceInfo(info).serialNumberString(), digits);
}

TEST(EmsrProtocolTest, FirmwareFileHeader) {
    struct Case {
        Bytes start;
        const char* model;
    };
    // The model field is 16 bytes wide. Padding is not simply trimmed: EMSR loses its spaces, but
    // a lone E keeps all fifteen, and spaces inside a name do not end it.
    const Case cases[] = {
        {platform::bytesOf("EMSR            "), "EMSR"},
        {platform::bytesOf("E               "), "E               "},
        {platform::bytesOf("HEAD V2 MODEL 77"), "HEAD V2 MODEL 77"},
    };
    for (const auto& c : cases) {
        Bytes file = c.start;
        // The revision stands least significant byte first here, 05 02 for 205, the reverse of the
        // identity reply. FF lies after the 18-byte header and is not part of it.
        file.insert(file.end(), {0x05, 0x02, 0xFF});
        EmsrFirmwareHeader header;
        ASSERT_EQ(emsrGetFirmwareInformation(file, header), 0);
        EXPECT_EQ(header.deviceModel, c.model);
        EXPECT_EQ(header.revision, 205);
    }
    EmsrFirmwareHeader header;
    // One byte less than the header needs.
    EXPECT_EQ(emsrGetFirmwareInformation(Bytes(17, 0x41), header), kEmsrInvalidParameter);
}

TEST(EmsrProtocolTest, SupportedEncryptionsAreTheDataBytes) {
    ScriptedHead head;
    head.answer(reply(bytesFromHex("01 02 04")));
    std::vector<int> encryptions;
    // The return value is the number of types read; callers must test for a negative value, not
    // for non-zero, to see a failure.
    EXPECT_EQ(emsrGetSupportedEncryptions(&head, encryptions), 3);
    EXPECT_THAT(encryptions, testing::ElementsAre(1, 2, 4));
}

TEST(EmsrProtocolTest, SetEncryptionRetriesWithTypeOnlyAndReportsThatResult) {
    ScriptedHead head;
    // The full request is answered with status 04, which triggers a second attempt, and that one
    // succeeds.
    head.answer("51 04 00 00");
    head.answer("51 00 00 00");
    EXPECT_EQ(emsrSetEncryption(&head, 2, 0x20, {0x01, 0x02}), 0);
    ASSERT_EQ(head.requests.size(), 2u);
    // The retry keeps only 31 and the type; the key id 0x20 and the extra bytes are gone.
    EXPECT_EQ(platform::hexString(head.requests[1]), "51 00 00 02 31 02");

    // With no key id and no extra bytes the retry repeats the same frame. The result is the second
    // reply's -11002, not the first one's -11004.
    head.answer("51 04 00 00");
    head.answer("51 02 00 00");
    EXPECT_EQ(emsrSetEncryption(&head, 2, -1, {}), -11002);
}

TEST(EmsrProtocolTest, ASilentHeadGivesNoSecurityVersion) {
    ScriptedHead head;
    head.silence();
    // A value no reply supplied, so the last check proves that a failed call leaves the output
    // alone.
    int version = 7;
    EXPECT_EQ(emsrGetSecurityVersion(&head, version), -11005);
    EXPECT_EQ(version, 7);
}

TEST(EmsrProtocolTest, ArgumentsOutsideTheirBytesAndOversizedRequestsAreRefusedUnsent) {
    ScriptedHead head;
    int version = 0;
    // 256, -1 and 300 do not fit in one byte, and cutting them down would send a different,
    // valid-looking request. In `emsrSetEncryption` the -1 is allowed as "no key id", so the
    // refusal there is due to 300.
    EXPECT_EQ(emsrGetKeyVersion(&head, 256, version), kEmsrInvalidParameter);
    EXPECT_EQ(emsrConfigMaskedData(&head, false, -1, 4), kEmsrInvalidParameter);
    EXPECT_EQ(emsrSetEncryption(&head, 300, -1, {}), kEmsrInvalidParameter);
    EXPECT_EQ(emsrLoadKey(&head, Bytes(kEmsrMaxRequestData + 1, 0)), kEmsrInvalidParameter);
    EXPECT_TRUE(head.requests.empty());
    EXPECT_STREQ(PREFIX_getErrorDescription(kEmsrInvalidParameter), "Invalid parameter");

    head.answer("00 00 00 00");
    // The largest allowed data plus the header fills the frame exactly, so the limit is tested
    // from both sides.
    EXPECT_EQ(emsrLoadKey(&head, Bytes(kEmsrMaxRequestData, 0)), 0);
    EXPECT_EQ(head.requests.at(0).size(), kEmsrFrameSize);
}

TEST(EmsrProtocolTest, UpdateSendsHeaderBlocksAndEndAndStopsOnABlockRefusedThreeTimes) {
    // 52 bytes of header and 300 of content, which split into blocks of 256 and 44.
    Bytes file(52 + 300, 0);
    for (size_t i = 0; i < file.size(); ++i) {
        // Each byte holds its offset modulo 256, so the first byte of a block tells where it was
        // taken from.
        file[i] = static_cast<uint8_t>(i);
    }
    ScriptedHead head;
    // These answer the header, the F0 request and the first block.
    for (int k = 0; k < 3; ++k) {
        head.answer("00 00 00 00");
    }
    head.answer("51 0B 00 00"); // the second block: refused once, then taken
    // These answer the repeated second block, the F2 request and the final request.
    for (int k = 0; k < 3; ++k) {
        head.answer("00 00 00 00");
    }
    EXPECT_EQ(emsrUpdateFirmware(&head, file), 0);
    ASSERT_EQ(head.requests.size(), 7u);
    EXPECT_EQ(head.requests[0].size(), 4u + 52);
    EXPECT_EQ(platform::hexString(head.requests[1]), "51 00 00 01 F0");
    EXPECT_EQ(head.requests[2].size(), 4u + 1 + 256);
    EXPECT_EQ(head.requests[2][4], 0xF1);
    // The first block starts right after the header, at offset 52.
    EXPECT_EQ(head.requests[2][5], 52);
    EXPECT_EQ(head.requests[3].size(), 4u + 1 + 44);
    // A refused block is sent again unchanged, which is why seven requests are seen and not six.
    EXPECT_EQ(head.requests[4], head.requests[3]);
    EXPECT_EQ(platform::hexString(head.requests[5]), "51 00 00 01 F2");
    EXPECT_EQ(platform::hexString(head.requests[6]), "02 00 00 01 06");

    ScriptedHead refusing;
    // The header and F0 are accepted, so the three refusals that follow all fall on the first
    // block.
    refusing.answer("00 00 00 00");
    refusing.answer("00 00 00 00");
    for (int k = 0; k < 3; ++k) {
        refusing.answer("51 14 00 00");
    }
    // Status 0x14 is 20, so the last refusal is returned as -11020. The five requests are the two
    // accepted ones and three attempts at the block.
    EXPECT_EQ(emsrUpdateFirmware(&refusing, file), -11020);
    EXPECT_EQ(refusing.requests.size(), 5u) << "no end of update after a lost block";
    EXPECT_EQ(emsrUpdateFirmware(&refusing, Bytes(51, 0)), kEmsrInvalidParameter);
}

TEST(EmsrProtocolTest, ConnectionsAreBoundedAndAnUnknownContextIsNotRegistered) {
    int unknown = 0;
    EXPECT_EQ(emsrCheckCardRead(&unknown), kEmsrNotRegistered);
    EXPECT_STREQ(PREFIX_getErrorDescription(kEmsrNotRegistered), "Not registered");

    // Only the addresses are used. One element more than the limit makes sure the table fills
    // before the array runs out.
    std::array<int, kEmsrMaxConnections + 1> contexts{};
    size_t registered = 0;
    while (registered < contexts.size() &&
           emsrSetCallbacks(&contexts[registered], &ScriptedHead::transport) == 0) {
        ++registered;
    }
    // At most, not exactly: a context registered elsewhere in the process may already hold a slot.
    EXPECT_LE(registered, static_cast<size_t>(kEmsrMaxConnections));
    EXPECT_EQ(emsrSetCallbacks(&contexts[registered], &ScriptedHead::transport), kEmsrNoRoom);
    // This must work while the table is full, so a known context has to be found before room is
    // looked for.
    EXPECT_EQ(emsrSetCallbacks(&contexts[0], &ScriptedHead::transport), 0)
        << "a registered context only changes its transport";
    // The loop also passes contexts that were never accepted, so removing an unregistered one must
    // do nothing.
    for (auto& context : contexts) {
        emsrRemoveCallbacks(&context);
    }
    int later = 0;
    // Succeeds only if the removals above really freed their slots.
    EXPECT_EQ(emsrSetCallbacks(&later, &ScriptedHead::transport), 0);
    emsrRemoveCallbacks(&later);
}

} // namespace
} // namespace payment
