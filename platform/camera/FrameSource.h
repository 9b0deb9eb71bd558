#pragma once

#include "platform/camera/VideoFrame.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"

#include <functional>

namespace platform {

// Something that produces pictures: the camera, or a still image standing in for one.
class FrameSource {
public:
    using FrameHandler = std::function<void(const VideoFrame&)>;
    using ErrorHandler = std::function<void(const Error&)>;

    virtual ~FrameSource() = default;

    // Begins delivering frames to `onFrame` on `queue`. A source that cannot begin (no camera, a
    // device that will not open, an unreadable image) returns the CameraError; onError is then
    // not called.
    // A failure after a good start (the camera unplugged) reaches `onError` once on the same
    // queue and ends the delivery. The queue must outlive the delivery (until stop() returns).
    virtual Result<void> start(Queue& queue, FrameHandler onFrame, ErrorHandler onError) = 0;
    // Ends the delivery. Once it has returned no handler is called again, not even for frames
    // already queued (a handler already running on the queue finishes).
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

} // namespace platform
