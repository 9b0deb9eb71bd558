/*
 * Plays the magnetic head as a device inside the reader: an incoming command carries a complete
 * head frame, and the reader's answer carries a complete head frame back. The length is checked
 * first, then the frame's command and data select a reply and may change the head's stored state,
 * and finally the reply is framed with a status. The knobs act only in that last step, so a forced
 * error does not undo what the frame already changed.
 */
#include "tools/audio-reader-sim/AudioReaderMagneticHead.h"

#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"

#include <algorithm>
#include <cstring>

namespace ascsim {

namespace {

using platform::Bytes;

constexpr size_t headerSize = 4;

enum : uint8_t {
    HeadCommand = 0x51,
    HeadIdentity = 0x01,
    HeadSystem = 0x02,
};

// Splits a decimal version into hundreds and remainder, one byte each: 1107 becomes 11 and 7, 205
// becomes 2 and 5.
void putVersion(Bytes& to, int version) {
    to.push_back(static_cast<uint8_t>(version / 100));
    to.push_back(static_cast<uint8_t>(version % 100));
}

void putBigEndian(Bytes& to, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        to.push_back(static_cast<uint8_t>(value >> shift & 0xFF));
    }
}

// The tamper flag, then five bytes per key: the ID and its big-endian version. The three default
// keys give 1 + 3 * 5 = 16 bytes, the first entry being 01 00 00 00 02.
Bytes keyList(const MagneticHeadContents& head) {
    Bytes list{static_cast<uint8_t>(head.tampered ? 1 : 0)};
    for (const auto& [id, version] : head.keys) {
        list.push_back(id);
        putBigEndian(list, version);
    }
    return list;
}

Bytes keyVersion(const MagneticHeadContents& head, uint8_t id) {
    Bytes reply{id, 0x00};
    auto found = std::find_if(head.keys.begin(), head.keys.end(),
                              [id](const auto& key) { return key.first == id; });
    // An unknown ID is answered with version 0 and not refused, so the reply looks the same as for
    // a listed key whose version is 0.
    putBigEndian(reply, found == head.keys.end() ? 0 : found->second);
    return reply;
}

// What the head answers a frame of its own command set: the data, or a status of its own.
std::optional<Bytes> headReply(MagneticHeadContents& head, uint8_t command, const Bytes& data) {
    if (command == HeadIdentity) {
        return head.identity;
    }
    if (command == HeadSystem) {
        // The data must match exactly: 0x06 with further bytes behind it ends as a refusal.
        if (data == Bytes{0x06}) {
            head.firmwareFinished = true;
            return Bytes{};
        }
        return data == Bytes{0x0C} ? std::optional(head.serialNumber) : std::nullopt;
    }
    if (command != HeadCommand || data.empty()) {
        return std::nullopt;
    }
    switch (data[0]) {
    case 0x01:
        head.enabled = data.size() > 1 && data[1] != 0;
        return Bytes{};
    case 0x02:
    case 0x05:
    case 0xF0:
        return Bytes{};
    case 0x04:
        return Bytes{head.tracksRead};
    case 0x22:
        return head.encryptedCardData;
    case 0x28:
        if (data.size() == 1) {
            return keyList(head);
        }
        // 0x10 asks for the tamper flag alone, so a key with that ID could be seen only in the
        // full list.
        return data[1] == 0x10 ? Bytes{static_cast<uint8_t>(head.tampered ? 1 : 0)}
                               : keyVersion(head, data[1]);
    case 0x30:
        return head.supportedEncryptions;
    case 0x31:
        head.encryption = data.size() > 1 ? std::optional(data[1]) : std::nullopt;
        return Bytes{};
    case 0x32:
        return head.dukptSerial;
    case 0x34:
        head.maskedData = Bytes(data.begin() + 1, data.end());
        return Bytes{};
    case 0xF1:
        head.firmwareBlocks.emplace_back(data.begin() + 1, data.end());
        return Bytes{};
    case 0xF2:
        return Bytes{};
    // Any other sub-command counts as a key block and is kept whole, its leading byte included,
    // while a firmware block is stored without that byte.
    default:
        head.keyBlocks.push_back(data);
        return Bytes{};
    }
}

// The reply frame around the data, shaped by the knobs.
Bytes replyFrame(const MagneticHeadContents& head, uint8_t command,
                 const std::optional<Bytes>& data) {
    if (head.rawReply) {
        return *head.rawReply;
    }
    // The knob wins over the real result. Without it, absent data becomes status 1, so status 0
    // guarantees that there is data to dereference below.
    const uint8_t status = head.status != 0 ? head.status : data ? 0 : 1;
    const Bytes body = status == 0 ? *data : Bytes{};
    Bytes frame(headerSize + body.size(), 0);
    frame[0] = command;
    frame[1] = status;
    frame[2] = static_cast<uint8_t>(body.size() >> 8);
    frame[3] = static_cast<uint8_t>(body.size() & 0xFF);
    std::copy(body.begin(), body.end(), frame.begin() + headerSize);
    // Cut after the length was written, so the header still claims the full body: 3 bytes of data
    // with 2 missing leave 5 bytes that announce 3. The minimum keeps a larger knob from wrapping
    // below zero.
    frame.resize(frame.size() - std::min(head.missingBytes, frame.size()));
    return frame;
}

} // namespace

Bytes MagneticHeadContents::identityOf(const char* model, int securityVersion,
                                       int firmwareVersion) {
    // A model name over 16 characters is cut and a shorter one is padded with zeros, which keeps
    // the versions at offset 16 and the whole at 20 bytes.
    Bytes identity(16, 0);
    std::copy_n(model, std::min<size_t>(std::strlen(model), identity.size()), identity.begin());
    putVersion(identity, securityVersion);
    putVersion(identity, firmwareVersion);
    return identity;
}

std::optional<Answer> answerMagneticHead(AudioReaderContents& contents,
                                         const ReceivedCommand& command) {
    if (command.type != kTypeCard || command.subCommand != kCardMagneticHead) {
        return std::nullopt;
    }
    const Bytes& frame = command.data;
    // The size test comes first because the length bytes can only be read from a full header.
    // Lengths must match exactly: 00 02 in the length field needs a 6-byte frame. A mismatch is
    // the reader's refusal, whereas a head refusal travels inside a successful answer.
    if (frame.size() < headerSize ||
        frame.size() != headerSize + static_cast<size_t>(frame[2] << 8 | frame[3])) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    auto& head = contents.magneticHead;
    const Bytes data(frame.begin() + headerSize, frame.end());
    return ok(replyFrame(head, frame[0], headReply(head, frame[0], data)));
}

} // namespace ascsim
