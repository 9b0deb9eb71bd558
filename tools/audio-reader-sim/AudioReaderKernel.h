#pragma once

#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ascsim {

struct AudioReaderContents;

// One message of the kernel: its CID and data.
struct KernelMessage {
    uint8_t cid = 0;
    platform::Bytes data;

    bool operator==(const KernelMessage&) const = default;
};

// One piece of parameters as the kernel received it.
struct KernelParameterChunk {
    uint8_t flag = 0;
    uint16_t total = 0;
    uint16_t offset = 0;
    platform::Bytes data;
};

// What the reader's EMV kernel holds: its parameters, configuration and transaction.
struct KernelContents {
    // Result, state, largest parameter data (4096), as the kernel answers a reset.
    platform::Bytes resetReply{0x00, 0x00, 0x01, 0x10, 0x00};
    // Parameters put together from the chunks since the last reset, and the chunks themselves.
    platform::Bytes parameters;
    std::vector<KernelParameterChunk> chunks;
    size_t resets = 0;
    // The tag list the kernel reports as its configuration: C1 = 00 00, C6 = 02, DF10 = 01 05,
    // DF11 = 01 F4.
    platform::Bytes configuration{0xC1, 0x02, 0x00, 0x00, 0xC6, 0x01, 0x02, 0xDF, 0x10,
                                  0x02, 0x01, 0x05, 0xDF, 0x11, 0x02, 0x01, 0xF4};
    // The transaction: what the kernel sends after the start message and after each answer of
    // the host, in turn. Once it runs out the kernel ends the transaction with an empty CID 4.
    std::vector<KernelMessage> transaction;
    size_t nextStep = 0;
    // The start message's data and the host's answers, as received.
    platform::Bytes startData;
    std::vector<KernelMessage> hostAnswers;
};

// The processing CID: starts a transaction, and a reply with it ends one.
constexpr uint8_t kKernelProcessingCid = 4;

// The kernel's reply message to one CID message (CID, reserved byte, data length, data), or none
// for a CID the kernel does not know. The channel around it (plain or encrypted) frames it.
std::optional<platform::Bytes> answerKernelCid(AudioReaderContents& contents, uint8_t cid,
                                               const platform::Bytes& data);

} // namespace ascsim
