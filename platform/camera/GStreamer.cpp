/*
 * Wraps GStreamer's start-up, pipeline parsing and error messages so that failures come back as a
 * CameraError and pipelines are owned by a GstPointer. parsePipeline() initialises the library
 * itself, so its callers need no call beforehand.
 */
#include "platform/camera/GStreamer.h"

#include "platform/camera/CameraError.h"

#include <mutex>

namespace platform {

std::string takeErrorMessage(GError* error) {
    if (error == nullptr) {
        return "unknown GStreamer error";
    }
    std::string message = error->message != nullptr ? error->message : "";
    g_error_free(error);
    return message;
}

Result<void> ensureGStreamer() {
    static std::once_flag once;
    static Result<void> outcome;
    // outcome starts as success and is changed only on failure; call_once makes concurrent first
    // callers wait for it.
    std::call_once(once, [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            outcome = CameraError::make(CameraError::DeviceFailed,
                                        "GStreamer is unavailable: " + takeErrorMessage(error));
        }
    });
    return outcome;
}

Result<GstPointer<GstElement>> parsePipeline(const char* description) {
    if (auto ready = ensureGStreamer(); !ready) {
        return ready.error();
    }
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description, &error);
    if (error != nullptr) {
        // A missing plugin still yields a partial pipeline next to the error.
        if (pipeline != nullptr) {
            gst_object_unref(pipeline);
        }
        return CameraError::make(CameraError::DeviceFailed,
                                 "cannot build the pipeline: " + takeErrorMessage(error));
    }
    // gst_parse_launch returns a floating reference; sinking it gives GstPointer a reference of
    // its own to release.
    return GstPointer<GstElement>(GST_ELEMENT(gst_object_ref_sink(pipeline)));
}

} // namespace platform
