#pragma once

#include "platform/foundation/Result.h"

#include <gst/gst.h>

#include <memory>
#include <string>

namespace platform {

// Initialises GStreamer once per process; later calls return the first outcome.
Result<void> ensureGStreamer();

// The message of a GStreamer error, freeing it.
std::string takeErrorMessage(GError* error);

struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
template <typename T> using GstPointer = std::unique_ptr<T, GstObjectUnref>;

// Builds a pipeline from its textual description; the description is always our own constant,
// never outside input (paths are set as element properties afterwards).
Result<GstPointer<GstElement>> parsePipeline(const char* description);

} // namespace platform
