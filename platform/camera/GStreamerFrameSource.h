#pragma once

#include "platform/camera/FrameSource.h"
#include "platform/camera/GStreamer.h"
#include "platform/camera/LatestDelivery.h"

#include <gst/app/gstappsink.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

// Frames from a GStreamer pipeline ending in an appsink, converted to 8-bit grey: a V4L2 camera,
// or a PNG file held as a still picture (tests and the demo use the latter to exercise the
// same conversion and delivery as the camera).
class GStreamerFrameSource final : public FrameSource {
public:
    static std::shared_ptr<GStreamerFrameSource> camera(std::string devicePath);
    static std::shared_ptr<GStreamerFrameSource> pngFile(std::string path);
    ~GStreamerFrameSource() override;

    Result<void> start(Queue& queue, FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;
    bool isRunning() const override;

    // How long start() waits for the first picture before giving up on the device.
    static constexpr int startTimeoutSeconds = 5;

private:
    enum class Kind { Camera, PngFile };
    GStreamerFrameSource(Kind kind, std::string location);

    Result<void> play();
    void teardown();
    void streamFailed(std::string message);
    void frameArrived();
    static GstFlowReturn onNewSample(GstAppSink* sink, gpointer self);
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    Kind kind_;
    std::string location_;
    GstPointer<GstElement> pipeline_;
    LatestDelivery<VideoFrame> delivery_;
    ErrorHandler onError_;
    // Guards the hand-over of errors: before start() has succeeded an error fails the start;
    // afterwards it reaches onError.
    std::mutex stateMutex_;
    std::condition_variable firstFrameOrError_;
    bool started_ = false;
    bool sawFrame_ = false;
    std::string firstError_;
};

} // namespace platform
