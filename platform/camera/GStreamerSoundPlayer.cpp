/*
 * Plays a short beep by building a pipeline, running it to its end and taking it down again, all
 * on the player's own queue so that the caller does not wait.
 */
#include "platform/camera/GStreamerSoundPlayer.h"

#include "platform/camera/GStreamer.h"
#include "platform/foundation/Log.h"

namespace platform {
namespace {

// About 0.15 s of 880 Hz at the default 44.1 kHz and 1024 samples a buffer.
constexpr const char* beepPipeline =
    "audiotestsrc num-buffers=6 freq=880 volume=0.4 ! audioconvert ! autoaudiosink";

void beep() {
    auto pipeline = parsePipeline(beepPipeline);
    if (!pipeline) {
        platform::log("no system sound: " + pipeline.error().description);
        return;
    }
    if (gst_element_set_state(pipeline->get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        GstPointer<GstBus> bus(gst_element_get_bus(pipeline->get()));
        // Shutting down at once would cut the beep off; null means the time limit passed.
        GstMessage* end = gst_bus_timed_pop_filtered(
            bus.get(), GStreamerSoundPlayer::longestBeepSeconds * GST_SECOND,
            static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (end != nullptr) {
            gst_message_unref(end);
        }
    }
    // An element must be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline->get(), GST_STATE_NULL);
}

} // namespace

void GStreamerSoundPlayer::playSystemSound(SystemSound) {
    queue_.async(beep);
}

} // namespace platform
