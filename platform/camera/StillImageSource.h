#pragma once

#include "platform/camera/FrameSource.h"
#include "platform/camera/LatestDelivery.h"

#include <memory>
#include <string>

namespace platform {

// A camera that sees one picture: tests and the demo feed images through the same delivery
// path as the real camera. The picture is delivered once per start; push() delivers more.
class StillImageSource final : public FrameSource {
public:
    explicit StillImageSource(VideoFrame frame);
    static Result<std::shared_ptr<StillImageSource>> fromPng(const std::string& path);

    Result<void> start(Queue& queue, FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;
    bool isRunning() const override;

    // Shows the camera another picture; ignored while stopped.
    void push(VideoFrame frame);
    // Ends the stream as a failing device would: `onError` hears `error`.
    void fail(Error error);

private:
    VideoFrame frame_;
    LatestDelivery<VideoFrame> delivery_;
    ErrorHandler onError_;
};

} // namespace platform
