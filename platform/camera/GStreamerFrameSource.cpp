/*
 * Turns a GStreamer pipeline into a frame source of tightly packed grey pictures. start() builds
 * the pipeline, hooks up the callbacks, opens the delivery and then blocks in play() until the
 * first picture, an error or the timeout. GStreamer's threads enter through onNewSample() and
 * onBusMessage(), which pass pictures and failures to the caller's queue through delivery_.
 * stateMutex_ decides whether a failure belongs to start() or to onError, and teardown() brings
 * everything back to where start() can run again.
 */
#include "platform/camera/GStreamerFrameSource.h"

#include "platform/camera/CameraError.h"
#include "platform/foundation/LibraryHandOver.h"

#include <gst/video/video.h>

#include <cstring>

namespace platform {
namespace {

// The element named "source" gets the device or file path as a property, so a path never
// becomes part of the pipeline text.
constexpr const char* cameraPipeline =
    "v4l2src name=source ! videoconvert ! video/x-raw,format=GRAY8 ! appsink name=sink";
// imagefreeze repeats the one decoded picture, so a file streams on like a camera.
constexpr const char* pngPipeline = "filesrc name=source ! pngdec ! imagefreeze ! videoconvert ! "
                                    "video/x-raw,format=GRAY8 ! appsink name=sink";

Result<VideoFrame> frameFromSample(GstSample* sample) {
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (caps == nullptr || buffer == nullptr || !gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_GRAY8) {
        return CameraError::make(CameraError::DeviceFailed, "a frame without grey video caps");
    }
    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) {
        return CameraError::make(CameraError::DeviceFailed, "a frame that cannot be mapped");
    }
    VideoFrame frame;
    frame.format = VideoFrame::Format::Gray8;
    frame.width = GST_VIDEO_FRAME_WIDTH(&mapped);
    frame.height = GST_VIDEO_FRAME_HEIGHT(&mapped);
    frame.stride = frame.width;
    frame.pixels.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    auto source = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
    for (int y = 0; y < frame.height; ++y) {
        // Rows are copied one by one to leave out padding: with a width of 638 and a source stride
        // of 640, row 2 is read at byte 1280 and written at 1276.
        std::memcpy(frame.pixels.data() + static_cast<size_t>(y) * frame.width,
                    source + static_cast<size_t>(y) * sourceStride, frame.width);
    }
    gst_video_frame_unmap(&mapped);
    return frame;
}

} // namespace

std::shared_ptr<GStreamerFrameSource> GStreamerFrameSource::camera(std::string devicePath) {
    return std::shared_ptr<GStreamerFrameSource>(
        new GStreamerFrameSource(Kind::Camera, std::move(devicePath)));
}

std::shared_ptr<GStreamerFrameSource> GStreamerFrameSource::pngFile(std::string path) {
    return std::shared_ptr<GStreamerFrameSource>(
        new GStreamerFrameSource(Kind::PngFile, std::move(path)));
}

GStreamerFrameSource::GStreamerFrameSource(Kind kind, std::string location)
    : kind_(kind), location_(std::move(location)) {}

GStreamerFrameSource::~GStreamerFrameSource() {
    // The callbacks hold a bare pointer to this object, so the pipeline has to stop before the
    // members go.
    teardown();
}

Result<void> GStreamerFrameSource::start(Queue& queue, FrameHandler onFrame, ErrorHandler onError) {
    // pipeline_ outlives a stream failure, so a failed source needs stop() before it can start
    // again.
    if (pipeline_) {
        return CameraError::make(CameraError::AlreadyRunning, location_ + " is already open");
    }
    auto pipeline = parsePipeline(kind_ == Kind::Camera ? cameraPipeline : pngPipeline);
    if (!pipeline) {
        return pipeline.error();
    }
    pipeline_ = std::move(*pipeline);
    GstBin* bin = GST_BIN(pipeline_.get());
    GstPointer<GstElement> source(gst_bin_get_by_name(bin, "source"));
    g_object_set(source.get(), kind_ == Kind::Camera ? "device" : "location", location_.c_str(),
                 nullptr);
    GstPointer<GstElement> sink(gst_bin_get_by_name(bin, "sink"));
    g_object_set(sink.get(), "max-buffers", 1u, "drop", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &GStreamerFrameSource::onNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);
    GstPointer<GstBus> bus(gst_element_get_bus(pipeline_.get()));
    gst_bus_set_sync_handler(bus.get(), &GStreamerFrameSource::onBusMessage, this, nullptr);

    // Both are set before play(), because callbacks can arrive as soon as the pipeline changes
    // state.
    onError_ = std::move(onError);
    delivery_.open(queue, std::move(onFrame));
    auto played = play();
    if (!played) {
        teardown();
        return played.error();
    }
    return {};
}

// Waits for the first picture: only a source that delivers one has really opened. A missing or
// busy device fails while changing state; an unreadable file ends its stream without a picture.
Result<void> GStreamerFrameSource::play() {
    handOverToLibraryThread(this);
    GstStateChangeReturn change = gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    std::unique_lock lock(stateMutex_);
    // A refused state change skips the wait. Otherwise the flags are tested before sleeping, so a
    // picture that came before the lock was taken is not missed.
    if (change != GST_STATE_CHANGE_FAILURE) {
        firstFrameOrError_.wait_for(lock, std::chrono::seconds(startTimeoutSeconds),
                                    [this] { return sawFrame_ || !firstError_.empty(); });
    }
    if (!sawFrame_ || !firstError_.empty()) {
        // The pipeline's own message is preferred; a camera that plays but sends nothing for five
        // seconds has none and gives "no picture in time".
        std::string reason = !firstError_.empty()                 ? firstError_
                             : change == GST_STATE_CHANGE_FAILURE ? "the device would not open"
                                                                  : "no picture in time";
        return CameraError::make(CameraError::DeviceFailed,
                                 "cannot open " + location_ + ": " + reason);
    }
    started_ = true;
    return {};
}

void GStreamerFrameSource::streamFailed(std::string message) {
    std::lock_guard lock(stateMutex_);
    // One fault can bring further messages; the first is kept and the later ones are ignored.
    if (!firstError_.empty()) {
        return;
    }
    firstError_ = std::move(message);
    firstFrameOrError_.notify_all();
    if (started_) {
        auto error = CameraError::make(CameraError::DeviceFailed,
                                       location_ + " stopped streaming: " + firstError_);
        // finish() ends the delivery when the task runs, and the task owns a copy of onError, so
        // it does not touch this object.
        delivery_.finish([onError = onError_, error] {
            if (onError) {
                onError(error);
            }
        });
    }
}

void GStreamerFrameSource::teardown() {
    delivery_.close();
    if (!pipeline_) {
        return;
    }
    // Going to NULL waits for the streaming threads, whose callbacks may need stateMutex_, so the
    // mutex is taken only afterwards.
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    GstPointer<GstBus> bus(gst_element_get_bus(pipeline_.get()));
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    pipeline_.reset();
    std::lock_guard lock(stateMutex_);
    // A left-over sawFrame_ or firstError_ would decide the next start before its pipeline had
    // delivered anything.
    started_ = false;
    sawFrame_ = false;
    firstError_.clear();
}

void GStreamerFrameSource::stop() {
    teardown();
}

bool GStreamerFrameSource::isRunning() const {
    // Already true while start() waits for its first picture; after a failure it turns false only
    // when the task posted by streamFailed() runs.
    return delivery_.isOpen();
}

GstFlowReturn GStreamerFrameSource::onNewSample(GstAppSink* sink, gpointer self) {
    tookOverFromLibrary(self);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample == nullptr) {
        return GST_FLOW_EOS;
    }
    auto frame = frameFromSample(sample);
    gst_sample_unref(sample);
    auto* source = static_cast<GStreamerFrameSource*>(self);
    if (!frame) {
        source->streamFailed(frame.error().description);
        return GST_FLOW_ERROR;
    }
    // Delivered before start() is woken, so the first picture is already on its way when start()
    // returns.
    source->delivery_.deliver(std::move(*frame));
    source->frameArrived();
    return GST_FLOW_OK;
}

void GStreamerFrameSource::frameArrived() {
    std::lock_guard lock(stateMutex_);
    if (!sawFrame_) {
        sawFrame_ = true;
        firstFrameOrError_.notify_all();
    }
}

GstBusSyncReply GStreamerFrameSource::onBusMessage(GstBus*, GstMessage* message, gpointer self) {
    tookOverFromLibrary(self);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        static_cast<GStreamerFrameSource*>(self)->streamFailed(takeErrorMessage(error));
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        // A camera or a frozen still never ends by itself.
        static_cast<GStreamerFrameSource*>(self)->streamFailed("the stream ended");
    }
    // Nobody reads this bus, so messages passed on would pile up.
    return GST_BUS_DROP;
}

} // namespace platform
