/*
 * Plays the reader's EMV kernel: it collects parameters from chunks, reports its configuration and
 * steps through a scripted transaction. Each reply is a complete CID message that the caller wraps
 * for its channel. The start message rewinds the script, and each later host answer is recorded
 * and moves it one step on. No loaded parameters are required to start a transaction.
 */
#include "tools/audio-reader-sim/AudioReaderKernel.h"

#include "tools/audio-reader-sim/AudioReaderContents.h"

namespace ascsim {

namespace {

constexpr uint8_t kReset = 1;
constexpr uint8_t kLoad = 2;
constexpr uint8_t kConfiguration = 3;
constexpr uint8_t kCardHolderSelection = 0x10;
constexpr uint8_t kPanCheck = 0x20;
constexpr uint8_t kOnlineProcessing = 0x30;

// Parameter states of the kernel's load reply.
constexpr uint8_t kLoading = 1;
constexpr uint8_t kLoaded = 2;
constexpr uint8_t kRefused = 1;

platform::Bytes replyMessage(uint8_t cid, const platform::Bytes& data) {
    platform::Bytes reply;
    reply.reserve(4 + data.size());
    for (uint8_t byte : {cid, uint8_t{0}, static_cast<uint8_t>(data.size() >> 8),
                         static_cast<uint8_t>(data.size())}) {
        reply.push_back(byte);
    }
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

// Reads a big-endian word; the caller must make sure that offset + 1 lies within the data.
uint16_t shortAt(const platform::Bytes& data, size_t offset) {
    return static_cast<uint16_t>(data[offset] << 8 | data[offset + 1]);
}

platform::Bytes loadReply(uint8_t result, uint8_t state, size_t received) {
    return {0x00, result, state, static_cast<uint8_t>(received >> 8),
            static_cast<uint8_t>(received)};
}

// A chunk is taken only in order: at the offset of the bytes held, for the same total.
platform::Bytes load(KernelContents& kernel, const platform::Bytes& data) {
    // Flag, total and offset take 1 + 2 + 2 bytes, so anything shorter cannot be cut into a chunk
    // and is not recorded.
    if (data.size() < 5) {
        return loadReply(kRefused, kLoading, kernel.parameters.size());
    }
    KernelParameterChunk chunk{data[0], shortAt(data, 1), shortAt(data, 3),
                               platform::Bytes(data.begin() + 5, data.end())};
    bool inOrder = chunk.offset == kernel.parameters.size() &&
                   (kernel.chunks.empty() || kernel.chunks.back().total == chunk.total) &&
                   chunk.offset + chunk.data.size() <= chunk.total;
    // Refused chunks are recorded too, while the parameters grow by accepted ones alone.
    kernel.chunks.push_back(chunk);
    if (!inOrder) {
        return loadReply(kRefused, kLoading, kernel.parameters.size());
    }
    kernel.parameters.insert(kernel.parameters.end(), chunk.data.begin(), chunk.data.end());
    // Loading ends when the flag is 1 and the total is reached. For a total of 300, 200 bytes at
    // offset 0 answer kLoading with 200 received; 100 more at offset 200 with flag 1 answer
    // kLoaded with 300, sent as 01 2C.
    bool last = chunk.flag == 1 && kernel.parameters.size() == chunk.total;
    return loadReply(0, last ? kLoaded : kLoading, kernel.parameters.size());
}

platform::Bytes nextStep(KernelContents& kernel) {
    // An exhausted or empty script keeps giving the empty end message, and nextStep stays where it
    // is.
    if (kernel.nextStep >= kernel.transaction.size()) {
        return replyMessage(kKernelProcessingCid, {});
    }
    const auto& step = kernel.transaction[kernel.nextStep++];
    return replyMessage(step.cid, step.data);
}

} // namespace

std::optional<platform::Bytes> answerKernelCid(AudioReaderContents& contents, uint8_t cid,
                                               const platform::Bytes& data) {
    auto& kernel = contents.kernel;
    switch (cid) {
    case kReset:
        ++kernel.resets;
        // Parameters and chunks are cleared together, so the next load must begin at offset 0. The
        // transaction script and its position are untouched.
        kernel.parameters.clear();
        kernel.chunks.clear();
        return replyMessage(cid, kernel.resetReply);
    case kLoad:
        return replyMessage(cid, load(kernel, data));
    case kConfiguration:
        return replyMessage(cid, kernel.configuration);
    case kKernelProcessingCid:
        kernel.startData = data;
        // Rewinding lets the same script be played again by another start message, with the host
        // answers of the earlier run dropped.
        kernel.nextStep = 0;
        kernel.hostAnswers.clear();
        return nextStep(kernel);
    case kCardHolderSelection:
    case kPanCheck:
    case kOnlineProcessing:
        kernel.hostAnswers.push_back({cid, data});
        return nextStep(kernel);
    default:
        return std::nullopt;
    }
}

} // namespace ascsim
