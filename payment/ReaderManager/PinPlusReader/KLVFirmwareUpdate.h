#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVFirmwareChunks.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/dispatch/SerialQueue.h"

#include <functional>
#include <memory>
#include <optional>

namespace payment {

// The reader took a firmware chunk's bytes but answered with a status other than success; the
// underlying error's code is that status.
inline constexpr long KLVReaderErrorFirmwareChunkRejected = 162;

// Loads a firmware image into the DEZ+ reader: the signature first, then the image in chunks,
// one command at a time over the link, with progress reports the caller may stop between
// chunks. The chunks are sent from a queue of the update's own that waits for each chunk's
// answer on the main queue, so the main queue must stay free while an update runs.
class KLVFirmwareUpdate : public std::enable_shared_from_this<KLVFirmwareUpdate> {
public:
    // Progress 0..1, seconds left (infinity while unknown), and a flag the caller sets to stop.
    using UpdateBlock = std::function<void(float progress, double secondsLeft, bool& stop)>;
    using Completion = KLVCommandManager::Completion;
    // Called with true while the update keeps the screen on, with false when it ends.
    using IdleTimerSwitch = std::function<void(bool disabled)>;

    static constexpr const char* kQueueLabel = "com.kelvo.readerupdate";

    // An empty signature or image counts as missing: error 160, and nothing is sent.
    static void start(std::shared_ptr<KLVCommandManager> link, platform::Bytes signature,
                      platform::Bytes firmware, UpdateBlock updateBlock, Completion completion,
                      IdleTimerSwitch idleTimer);

private:
    KLVFirmwareUpdate(std::shared_ptr<KLVCommandManager> link, platform::Bytes firmware,
                      UpdateBlock updateBlock, Completion completion, IdleTimerSwitch idleTimer);

    // On the main queue.
    void signatureAnswered(const std::shared_ptr<KLVCommand>& response,
                           const std::optional<platform::Error>& error);
    void chunkAnswered(size_t index, const std::shared_ptr<KLVCommand>& response,
                       const std::optional<platform::Error>& error);
    // The outcome that ends the update.
    void keep(std::shared_ptr<KLVCommand> response, platform::Error error);
    bool reportProgress(float progress, double secondsLeft);
    void finish(std::shared_ptr<KLVCommand> response, std::optional<platform::Error> error);
    // On the update's queue.
    void sendChunks();

    std::shared_ptr<KLVCommandManager> link_;
    KLVFirmwareChunks chunks_;
    UpdateBlock updateBlock_;
    Completion completion_;
    IdleTimerSwitch idleTimer_;
    platform::TimePoint startTime_{};

    // What the chunk answered last; the update ends when `ended` is set.
    std::shared_ptr<KLVCommand> keptResponse_;
    std::optional<platform::Error> keptError_;
    bool ended_ = false;
    platform::Semaphore chunkAnswered_;

    // Last, so that its thread is joined before the fields its task uses go away.
    std::unique_ptr<platform::SerialQueue> queue_;
};

} // namespace payment
