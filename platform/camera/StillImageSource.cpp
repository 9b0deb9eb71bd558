/*
 * Plays one stored frame, and whatever is pushed later, through a LatestDelivery, whose open state
 * is the only record of running. start() makes both of its checks before it touches a member, so a
 * refused start leaves a running stream and its error handler as they were.
 */
#include "platform/camera/StillImageSource.h"

#include "platform/camera/CameraError.h"
#include "platform/camera/PngFrame.h"

namespace platform {

StillImageSource::StillImageSource(VideoFrame frame) : frame_(std::move(frame)) {}

Result<std::shared_ptr<StillImageSource>> StillImageSource::fromPng(const std::string& path) {
    auto frame = readPngFrame(path);
    if (!frame) {
        return frame.error();
    }
    return std::make_shared<StillImageSource>(std::move(*frame));
}

Result<void> StillImageSource::start(Queue& queue, FrameHandler onFrame, ErrorHandler onError) {
    if (delivery_.isOpen()) {
        return CameraError::make(CameraError::AlreadyRunning, "the still image is already shown");
    }
    if (!frame_.isWellFormed()) {
        return CameraError::make(CameraError::BadImage, "the still image has no usable pixels");
    }
    onError_ = std::move(onError);
    delivery_.open(queue, std::move(onFrame));
    // Passed without a move, so frame_ is still there for the next start after a stop.
    delivery_.deliver(frame_);
    return {};
}

void StillImageSource::stop() {
    delivery_.close();
}

bool StillImageSource::isRunning() const {
    return delivery_.isOpen();
}

void StillImageSource::push(VideoFrame frame) {
    if (frame.isWellFormed()) {
        delivery_.deliver(std::move(frame));
    }
}

void StillImageSource::fail(Error error) {
    // The handler is captured by value, so the queued call does not need this source to be alive.
    delivery_.finish([onError = onError_, error = std::move(error)] {
        if (onError) {
            onError(error);
        }
    });
}

} // namespace platform
