/*
 * Runs one frame source and offers each frame, on the session's frame queue, first to the metadata
 * outputs and then to the preview. start() opens the deliveries and then the input; stop() and a
 * runtime failure undo this under the same mutex_. Frames themselves are handled without that
 * mutex, so decoding does not hold up callers.
 */
#include "platform/camera/CaptureSession.h"

#include "platform/camera/CameraError.h"

#include <algorithm>

namespace platform {

CaptureSession::CaptureSession() = default;

CaptureSession::~CaptureSession() {
    stop();
}

bool CaptureSession::canAddInput(const std::shared_ptr<FrameSource>& input) const {
    std::lock_guard lock(mutex_);
    return input && !input_ && !running_;
}

void CaptureSession::addInput(std::shared_ptr<FrameSource> input) {
    if (canAddInput(input)) {
        std::lock_guard lock(mutex_);
        input_ = std::move(input);
    }
}

bool CaptureSession::canAddOutput(const std::shared_ptr<MetadataOutput>& output) const {
    std::lock_guard lock(mutex_);
    return output && !running_ && std::ranges::find(outputs_, output) == outputs_.end();
}

void CaptureSession::addOutput(std::shared_ptr<MetadataOutput> output) {
    if (canAddOutput(output)) {
        std::lock_guard lock(mutex_);
        outputs_.push_back(std::move(output));
    }
}

// The handler is copied when start() opens the deliveries, so one set during a run takes effect at
// the next start.
void CaptureSession::setPreviewHandler(Queue& queue, FrameSource::FrameHandler handler) {
    std::lock_guard lock(mutex_);
    preview_ = {&queue, std::move(handler), {}};
}

void CaptureSession::setRuntimeErrorHandler(Queue& queue, FrameSource::ErrorHandler handler) {
    std::lock_guard lock(mutex_);
    errors_ = {&queue, {}, std::move(handler)};
}

Result<void> CaptureSession::start() {
    std::lock_guard lock(mutex_);
    if (running_) {
        return {};
    }
    if (!input_) {
        return CameraError::make(CameraError::NoCamera, "the capture session has no input");
    }
    // The input may deliver before its start() returns, and a closed delivery drops what it is
    // given.
    openDeliveries();
    auto onFrame = [this, outputs = outputs_](const VideoFrame& frame) {
        for (const auto& output : outputs) {
            output->processFrame(frame);
        }
        previewDelivery_.deliver(frame);
    };
    auto started =
        input_->start(frameQueue_, onFrame, [this](const Error& error) { runtimeError(error); });
    if (!started) {
        closeDeliveries();
        return started;
    }
    running_ = true;
    return {};
}

void CaptureSession::stop() {
    std::lock_guard lock(mutex_);
    // Comes before the running_ check: after a runtime failure running_ is already false, yet the
    // error may still be waiting in errorDelivery_ and must not arrive after stop().
    closeDeliveries();
    if (!running_) {
        return;
    }
    running_ = false;
    input_->stop();
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void CaptureSession::openDeliveries() {
    for (const auto& output : outputs_) {
        output->beginDelivery();
    }
    if (preview_.queue != nullptr && preview_.onFrame) {
        previewDelivery_.open(*preview_.queue, preview_.onFrame);
    }
    if (errors_.queue != nullptr && errors_.onError) {
        errorDelivery_.open(*errors_.queue, errors_.onError);
    }
}

void CaptureSession::closeDeliveries() {
    for (const auto& output : outputs_) {
        output->endDelivery();
    }
    previewDelivery_.close();
    errorDelivery_.close();
}

// On the frame queue: the input has failed and ended its delivery.
void CaptureSession::runtimeError(const Error& error) {
    // start() holds this mutex until running_ is set, so a failure right after a good start waits
    // here instead of being ignored.
    std::lock_guard lock(mutex_);
    if (!running_) {
        return;
    }
    running_ = false;
    errorDelivery_.deliver(error);
    // errorDelivery_ stays open, since closing it would discard the error just posted.
    for (const auto& output : outputs_) {
        output->endDelivery();
    }
    previewDelivery_.close();
    input_->stop();
}

} // namespace platform
