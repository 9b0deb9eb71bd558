#include "payment/AudioReaderSDK/contactless/FeliCaCommands.h"

#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "payment/AudioReaderSDK/contactless/RC663State.h"

#include <algorithm>

namespace payment {

namespace {

constexpr size_t kIdmLength = 8;
constexpr int kAttempts = 3;

// Number of services, the service (high byte first), the block count and the block list.
platform::Bytes blockListCommand(int serviceCode, int startBlock, int blockCount) {
    platform::Bytes data{0x01, static_cast<uint8_t>(serviceCode >> 8 & 0xFF),
                         static_cast<uint8_t>(serviceCode & 0xFF),
                         static_cast<uint8_t>(blockCount & 0xFF)};
    for (int i = 0; i < blockCount; ++i) {
        data.push_back(0x80);
        data.push_back(static_cast<uint8_t>((startBlock + i) & 0xFF));
    }
    return data;
}

} // namespace

int felicaRawCommand(int slot, int command, std::span<const uint8_t> data,
                     platform::Bytes* answer) {
    const auto card = rfGetCardSlot(slot);
    if (!card) {
        return kRFInvalidParameter;
    }
    const size_t idLength = static_cast<size_t>(std::clamp(card->identifierLength, 0, 12));
    const size_t frameLength = 2 + idLength + data.size();
    if (frameLength > 0xFF) {
        return kRFInvalidParameter;
    }
    platform::Bytes frame{static_cast<uint8_t>(frameLength), static_cast<uint8_t>(command & 0xFF)};
    frame.insert(frame.end(), card->identifier.begin(),
                 card->identifier.begin() + static_cast<ptrdiff_t>(idLength));
    frame.insert(frame.end(), data.begin(), data.end());
    const int result = rfCardCommand(kRFKindFelica, frame.data(), static_cast<int>(frame.size()));
    if (result != kRFOk) {
        return result;
    }
    platform::Bytes reply = rfReplyData();
    if (reply.size() < 1 + kIdmLength) {
        return kRFTimeout;
    }
    reply.erase(reply.begin() + 1, reply.begin() + 1 + static_cast<ptrdiff_t>(kIdmLength));
    if (answer) {
        *answer = std::move(reply);
    }
    return kRFOk;
}

int felicaStatusFlags(const platform::Bytes& answer) {
    if (answer.size() < 3) {
        return kRFTimeout;
    }
    return answer[1] == 0 && answer[2] == 0 ? kRFOk : kRFCommandFailed;
}

int felicaRead(int slot, int serviceCode, int startBlock, int& blockCount,
               platform::Bytes* output) {
    if (blockCount < 0 || blockCount > 0xFF) {
        return kRFInvalidParameter;
    }
    const platform::Bytes command = blockListCommand(serviceCode, startBlock, blockCount);
    platform::Bytes answer;
    int result = kRFTimeout;
    for (int attempt = 0; attempt < kAttempts && result == kRFTimeout; ++attempt) {
        result = felicaRawCommand(slot, kFelicaReadWithoutEncryption, command, &answer);
    }
    if (result == kRFOk) {
        result = felicaStatusFlags(answer);
    }
    if (result != kRFOk) {
        return result;
    }
    if (answer.size() < 4) {
        return kRFTimeout;
    }
    // The blocks the card says it sent, as far as its answer carries them.
    const int carried = static_cast<int>((answer.size() - 4) / kFelicaBlockSize);
    blockCount = std::min<int>(answer[3], carried);
    rc663::trace("FR");
    if (output) {
        output->assign(answer.begin() + 4,
                       answer.begin() + 4 + static_cast<ptrdiff_t>(blockCount) * kFelicaBlockSize);
    }
    return kRFOk;
}

int felicaWrite(int slot, int serviceCode, int startBlock, int blockCount,
                std::span<const uint8_t> data) {
    if (blockCount < 0 || blockCount > 0xFF ||
        data.size() < static_cast<size_t>(blockCount) * kFelicaBlockSize) {
        return kRFInvalidParameter;
    }
    platform::Bytes command = blockListCommand(serviceCode, startBlock, blockCount);
    command.insert(command.end(), data.begin(),
                   data.begin() + static_cast<ptrdiff_t>(blockCount) * kFelicaBlockSize);
    platform::Bytes answer;
    const int result = felicaRawCommand(slot, kFelicaWriteWithoutEncryption, command, &answer);
    return result == kRFOk ? felicaStatusFlags(answer) : result;
}

} // namespace payment
