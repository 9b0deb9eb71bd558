/*
 * Turns a chosen file or one camera frame into a ui::Image and hands it to the caller's
 * completion, with null for a pick that was cancelled, failed or timed out. Both routes end in PNG
 * bytes read back by ui::Image::fromPNG. On the file route the completion waits on the heap while
 * the chooser is open, the decoding runs on the global queue and the answer hops back to the main
 * queue. On the camera route a shared Still ties together the source, the completion and the
 * timer, and whichever of frame, error or time-out finishes first takes the completion.
 */
#include "platform/host/HostImagePicker.h"

#include "platform/camera/VideoDevices.h"
#include "platform/camera/VideoFrameSurface.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <memory>

namespace platform::host {

namespace {

struct GObjectUnref {
    // Serves GObjects only; the GLib strings and lists below need their own g_free, g_strfreev or
    // g_slist_free.
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Cairo hands the PNG over in pieces, so each call appends to the same buffer.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

Result<ui::Image::Ptr> imageFromFrame(const VideoFrame& frame) {
    auto surface = surfaceFromFrame(frame);
    if (!surface) {
        return Error("platform.host.pictures", 2, "the camera picture has no usable pixels");
    }
    Bytes png;
    if (cairo_surface_write_to_png_stream(surface.get(), appendBytes, &png) !=
        CAIRO_STATUS_SUCCESS) {
        return Error("platform.host.pictures", 3, "the camera picture could not be stored");
    }
    return ui::Image::fromPNG(png);
}

// Every picture type the decoder reads. GTK's own helper for this loses each type list it
// copies, so the types are added one by one here.
std::unique_ptr<GtkFileFilter, GObjectUnref> picturesFilter() {
    std::unique_ptr<GtkFileFilter, GObjectUnref> pictures(gtk_file_filter_new());
    // The caller owns this list but not the formats in it, so only the list nodes are freed; each
    // MIME type array is a copy and is freed whole.
    GSList* formats = gdk_pixbuf_get_formats();
    for (GSList* format = formats; format; format = format->next) {
        gchar** types =
            gdk_pixbuf_format_get_mime_types(static_cast<GdkPixbufFormat*>(format->data));
        for (gchar** type = types; type && *type; ++type) {
            gtk_file_filter_add_mime_type(pictures.get(), *type);
        }
        g_strfreev(types);
    }
    g_slist_free(formats);
    return pictures;
}

// The chooser's answer: the chosen file is decoded off the main queue, since photographs are
// large; the completion hears the picture, or none when cancelled or unreadable.
void onChooserResponse(GtkNativeDialog* dialog, int response, gpointer data) {
    // Takes back the heap copy made in chooseFile, so that it is freed on both return paths.
    std::unique_ptr<ui::ImagePicker::Completion> done(
        static_cast<ui::ImagePicker::Completion*>(data));
    std::string path;
    if (response == GTK_RESPONSE_ACCEPT) {
        std::unique_ptr<GFile, GObjectUnref> file(
            gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
        // A file with no local path, such as one on some remote mounts, gives null here and ends
        // the pick like a cancel.
        char* chosen = file ? g_file_get_path(file.get()) : nullptr;
        path = chosen ? chosen : "";
        g_free(chosen);
    }
    g_object_unref(dialog);
    auto answer = std::move(*done);
    if (path.empty()) {
        mainQueue().async([answer] { answer(nullptr); });
        return;
    }
    globalQueue().async([path, answer] {
        auto image = HostImagePicker::imageFromFile(path);
        if (!image) {
            log(image.error().description);
        }
        ui::Image::Ptr picked = image ? *image : nullptr;
        mainQueue().async([picked, answer] { answer(picked); });
    });
}

// One pick of the camera: the first picture delivered ends it, and so does the time-out.
struct Still {
    std::shared_ptr<FrameSource> source;
    ui::ImagePicker::Completion completion;
    // The timer empties this before it calls finish, so finish does not cancel the timer it is
    // running in.
    std::optional<TimerId> timeout;

    // An empty completion marks the pick as finished. If two frames are delivered before the first
    // queued finish runs, the second call finds it empty and returns without touching the source,
    // which is null by then.
    void finish(ui::Image::Ptr image) {
        if (!completion) {
            return;
        }
        auto done = std::move(completion);
        // A moved-from std::function is left in an unspecified state, so it is emptied by hand for
        // the test above to work.
        completion = nullptr;
        if (timeout) {
            mainQueue().cancel(*timeout);
        }
        // Dropping the source lets go of the handlers that hold this pick.
        auto stopped = std::move(source);
        stopped->stop();
        done(std::move(image));
    }
};

} // namespace

bool HostImagePicker::isSourceTypeAvailable(ui::ImagePickerSourceType source) const {
    return source == ui::ImagePickerSourceType::PhotoLibrary || defaultVideoDevice().ok();
}

void HostImagePicker::pick(ui::ImagePickerSourceType source, Completion completion) {
    if (source == ui::ImagePickerSourceType::Camera) {
        takeStill(std::move(completion));
    } else {
        chooseFile(std::move(completion));
    }
}

Result<ui::Image::Ptr> HostImagePicker::imageFromFile(const std::string& path) {
    GError* error = nullptr;
    std::unique_ptr<GdkPixbuf, GObjectUnref> loaded(gdk_pixbuf_new_from_file(path.c_str(), &error));
    if (!loaded) {
        std::string why = error ? error->message : "unreadable";
        g_clear_error(&error);
        return Error("platform.host.pictures", 1, "the picture could not be read: " + why);
    }
    // The PNG written below carries no orientation tag, so the turn must go into the pixels first:
    // a 4000 by 3000 photograph tagged for a quarter turn becomes 3000 by 4000.
    std::unique_ptr<GdkPixbuf, GObjectUnref> upright(
        gdk_pixbuf_apply_embedded_orientation(loaded.get()));
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!upright ||
        !gdk_pixbuf_save_to_buffer(upright.get(), &buffer, &size, "png", &error, nullptr)) {
        g_clear_error(&error);
        return Error("platform.host.pictures", 1, "the picture could not be converted");
    }
    Bytes png(reinterpret_cast<uint8_t*>(buffer), reinterpret_cast<uint8_t*>(buffer) + size);
    g_free(buffer);
    return ui::Image::fromPNG(png);
}

void HostImagePicker::chooseFile(Completion completion) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Choose a picture", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    // The chooser holds the filter for as long as it lives.
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), picturesFilter().get());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto* held = new Completion(std::move(completion));
    g_signal_connect(chooser, "response", G_CALLBACK(onChooserResponse), held);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void HostImagePicker::takeStill(Completion completion) {
    auto device = defaultVideoDevice();
    if (!device) {
        log("No camera for the picture: " + device.error().description);
        // Answered through the queue so that the completion does not run inside pick.
        mainQueue().async([completion] { completion(nullptr); });
        return;
    }
    auto still = std::make_shared<Still>();
    still->source = *device;
    still->completion = std::move(completion);
    auto started = still->source->start(
        mainQueue(),
        [still](const VideoFrame& frame) {
            auto image = imageFromFrame(frame);
            if (!image) {
                log(image.error().description);
            }
            ui::Image::Ptr picked = image ? *image : nullptr;
            // Stopping from inside the delivery would wait for this very handler.
            mainQueue().async([still, picked] { still->finish(picked); });
        },
        [still](const Error& error) {
            log("The camera stopped: " + error.description);
            mainQueue().async([still] { still->finish(nullptr); });
        });
    if (!started) {
        log("The camera did not start: " + started.error().description);
        mainQueue().async([done = std::move(still->completion)] { done(nullptr); });
        return;
    }
    // Armed only after a successful start, since the failure path above has already given the
    // completion away.
    still->timeout = mainQueue().after(kCameraTimeout, [still] {
        log("The camera gave no picture in time.");
        still->timeout.reset();
        still->finish(nullptr);
    });
}

} // namespace platform::host
