#pragma once

#include "platform/camera/FrameSource.h"
#include "platform/camera/LatestDelivery.h"
#include "platform/camera/MetadataOutput.h"
#include "platform/dispatch/SerialQueue.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Connects one frame source to its consumers: metadata outputs that look for codes, and a
// preview that shows the newest picture. Frames are examined on the session's own queue, so the
// caller's queue only sees the results. Set everything up, then start().
class CaptureSession {
public:
    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // One input per session, added while stopped.
    bool canAddInput(const std::shared_ptr<FrameSource>& input) const;
    void addInput(std::shared_ptr<FrameSource> input);
    // Each output once, added while stopped.
    bool canAddOutput(const std::shared_ptr<MetadataOutput>& output) const;
    void addOutput(std::shared_ptr<MetadataOutput> output);

    // The live picture: the newest frame on `queue` while running; frames the handler is too
    // slow for are skipped. The queue must outlive the running session.
    void setPreviewHandler(Queue& queue, FrameSource::FrameHandler handler);
    // A failure of a running input, on `queue`; the session has stopped when it arrives.
    void setRuntimeErrorHandler(Queue& queue, FrameSource::ErrorHandler handler);

    // Starts the input; its failure (no input, no camera, a device that will not open) is
    // returned and the session stays stopped. Starting a running session does nothing.
    Result<void> start();
    // After it returns, no output, preview or error handler is called until the next start.
    void stop();
    bool isRunning() const;

private:
    struct Handler {
        Queue* queue = nullptr;
        FrameSource::FrameHandler onFrame;
        FrameSource::ErrorHandler onError;
    };

    void openDeliveries();
    void closeDeliveries();
    void runtimeError(const Error& error);

    mutable std::mutex mutex_;
    bool running_ = false;
    std::shared_ptr<FrameSource> input_;
    std::vector<std::shared_ptr<MetadataOutput>> outputs_;
    Handler preview_;
    Handler errors_;
    LatestDelivery<VideoFrame> previewDelivery_;
    LatestDelivery<Error> errorDelivery_;
    // Last, so that it is destroyed first: its thread is joined before anything a frame
    // handler touches goes away.
    SerialQueue frameQueue_{"camera.frames"};
};

} // namespace platform
