/*
 * Drives a firmware load as a chain of link commands: the signature, then one chunk after another,
 * then a single completion. Answers and progress reports are handled on the main queue, while a
 * separate serial queue sends each chunk and blocks until it has been answered. The first failure
 * or stop request is kept and ends the loop, and the final report goes back to the main queue. The
 * update has no outside owner; its pending callbacks and tasks keep it alive.
 */
#include "payment/ReaderManager/PinPlusReader/KLVFirmwareUpdate.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVStatusWord.h"
#include "platform/dispatch/MainQueue.h"

#include <chrono>
#include <limits>

namespace payment {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::shared_ptr<KLVCommandPayload> systemCommand(KLVCommandCode code, const platform::Bytes& data) {
    return KLVCommandPayloadRequest::payloadDataWithCommandID(code.commandID, code.moduleID, data);
}

// The reader's status word, when the response carries one.
std::optional<uint16_t> statusOf(const std::shared_ptr<KLVCommand>& response) {
    if (!response) {
        return std::nullopt;
    }
    // The cast gives null when there is no payload or it is of another class, and the status then
    // counts as absent.
    auto payload = std::dynamic_pointer_cast<KLVCommandPayloadResponse>(response->payloadData());
    if (!payload) {
        return std::nullopt;
    }
    return payload->status();
}

// An error of the reader domain whose underlying error carries the reader's status, if any.
platform::Error rejection(long code, const char* description,
                          const std::shared_ptr<KLVCommand>& response) {
    platform::Error error(kKLVReaderDomainIdentifier, code, description);
    if (auto status = statusOf(response)) {
        error.underlying = std::make_shared<const platform::Error>(kKLVReaderDomainIdentifier,
                                                                   static_cast<long>(*status));
    }
    return error;
}

// Strict check: an absent status never equals success, so an answer without one is refused.
// chunkAnswered() is more lenient and lets an absent status pass.
bool accepted(const std::shared_ptr<KLVCommand>& response) {
    return response && response->isValid() && statusOf(response) == KLVStatusSuccess;
}

} // namespace

void KLVFirmwareUpdate::start(std::shared_ptr<KLVCommandManager> link, platform::Bytes signature,
                              platform::Bytes firmware, UpdateBlock updateBlock,
                              Completion completion, IdleTimerSwitch idleTimer) {
    if (signature.empty() || firmware.empty()) {
        if (completion) {
            // Posted rather than called directly, so the completion does not run inside start().
            // The idle timer has not been touched yet, so there is nothing to switch back.
            platform::mainQueue().async([completion = std::move(completion)] {
                completion(nullptr, readerError(KLVReaderErrorFirmwareMissing));
            });
        }
        return;
    }
    // The constructor is private, so std::make_shared could not reach it. A shared pointer must
    // own the object before shared_from_this() is used later.
    std::shared_ptr<KLVFirmwareUpdate> update(
        new KLVFirmwareUpdate(std::move(link), std::move(firmware), std::move(updateBlock),
                              std::move(completion), std::move(idleTimer)));
    if (update->idleTimer_) {
        update->idleTimer_(true);
    }
    // The callback holds the update, which keeps it alive once start() returns.
    update->link_->sendCommandWithPayload(systemCommand(KLVCommandFirmwareSignature, signature),
                                          KLVTimeoutFirmwareSignature.count(),
                                          [update](const std::shared_ptr<KLVCommand>& response,
                                                   const std::optional<platform::Error>& error) {
                                              update->signatureAnswered(response, error);
                                          });
}

KLVFirmwareUpdate::KLVFirmwareUpdate(std::shared_ptr<KLVCommandManager> link,
                                     platform::Bytes firmware, UpdateBlock updateBlock,
                                     Completion completion, IdleTimerSwitch idleTimer)
    : link_(std::move(link)), chunks_(std::move(firmware)), updateBlock_(std::move(updateBlock)),
      completion_(std::move(completion)), idleTimer_(std::move(idleTimer)) {}

void KLVFirmwareUpdate::signatureAnswered(const std::shared_ptr<KLVCommand>& response,
                                          const std::optional<platform::Error>& error) {
    // A link error and a refused signature both end as the same rejection; the link's own error is
    // not passed on. The reader's status is attached when the answer has one.
    if (error || !accepted(response)) {
        finish(response, rejection(KLVReaderErrorSignatureRejected,
                                   "the reader rejected the signature", response));
        return;
    }
    // The first report gives the caller a chance to stop before any chunk is sent. No time has
    // been measured yet, so the time left is unknown.
    if (reportProgress(0, kInfinity)) {
        finish(response, readerError(KLVReaderErrorStopped));
        return;
    }
    // Taken after the signature was accepted, so the estimate covers chunk transfer only. It must
    // be set before the queue starts, as the chunk answers read it.
    startTime_ = platform::mainQueue().clock().now();
    queue_ = std::make_unique<platform::SerialQueue>(kQueueLabel);
    queue_->async([self = shared_from_this()]() mutable {
        self->sendChunks();
        // The task lets go of the update before the final report runs, so that the update's
        // queue is never destroyed by its own task.
        platform::mainQueue().async([update = std::move(self)] {
            // If nothing was kept, both arguments are empty, so success reaches the completion as
            // a null response without an error.
            update->finish(std::move(update->keptResponse_), std::move(update->keptError_));
        });
    });
}

void KLVFirmwareUpdate::sendChunks() {
    for (size_t index = 0; index < chunks_.count() && !ended_; ++index) {
        // Capturing `this` is enough here: the queue's task holds the update and does not go on
        // until this callback has signalled.
        link_->sendCommandWithPayload(
            systemCommand(KLVCommandFirmwareChunk, chunks_.chunkData(index)),
            KLVTimeoutFirmwareChunk.count(),
            [this, index](const std::shared_ptr<KLVCommand>& response,
                          const std::optional<platform::Error>& error) {
                chunkAnswered(index, response, error);
                chunkAnswered_.signal();
            });
        // Keeps one chunk in flight at a time and makes the callback's write to ended_ visible
        // before the loop tests it. Each command must be answered exactly once: with no answer
        // this queue would wait forever.
        chunkAnswered_.wait();
    }
}

void KLVFirmwareUpdate::chunkAnswered(size_t index, const std::shared_ptr<KLVCommand>& response,
                                      const std::optional<platform::Error>& error) {
    // Here the link's error is passed on unchanged, unlike in signatureAnswered().
    if (error) {
        keep(response, *error);
        return;
    }
    // A chunk the reader did not take leaves a partial image behind: the update has failed.
    if (statusOf(response).value_or(KLVStatusSuccess) != KLVStatusSuccess) {
        keep(response, rejection(KLVReaderErrorFirmwareChunkRejected,
                                 "the reader rejected a firmware chunk", response));
        return;
    }
    // Progress is at least 1 / count(), so the division below is never by zero. The time left
    // assumes a steady rate: with a quarter sent after 2 seconds the whole takes 8, which leaves
    // 0.75 * 8 = 6. A stop set in the report after the last chunk still ends the update with the
    // stopped error.
    float progress = chunks_.progressAfter(index);
    double elapsed =
        std::chrono::duration<double>(platform::mainQueue().clock().now() - startTime_).count();
    if (reportProgress(progress, (1 - progress) * (elapsed / progress))) {
        keep(nullptr, readerError(KLVReaderErrorStopped));
    }
}

// Runs before chunkAnswered_ is signalled, so the sending loop sees the outcome and sends no
// further chunk.
void KLVFirmwareUpdate::keep(std::shared_ptr<KLVCommand> response, platform::Error error) {
    keptResponse_ = std::move(response);
    keptError_ = std::move(error);
    ended_ = true;
}

// Without an update block there is no one to ask, and the update runs on.
bool KLVFirmwareUpdate::reportProgress(float progress, double secondsLeft) {
    bool stop = false;
    if (updateBlock_) {
        updateBlock_(progress, secondsLeft, stop);
    }
    return stop;
}

void KLVFirmwareUpdate::finish(std::shared_ptr<KLVCommand> response,
                               std::optional<platform::Error> error) {
    // Switched back before the completion runs, so that an update started from within the
    // completion keeps its own setting.
    if (idleTimer_) {
        idleTimer_(false);
    }
    if (completion_) {
        completion_(response, error);
    }
}

} // namespace payment
