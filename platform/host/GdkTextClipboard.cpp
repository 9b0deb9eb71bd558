/*
 * Puts text on a GdkClipboard, which it holds a reference to, and reads text from it
 * asynchronously. readText() moves the handler to the heap for the wait, and textRead() takes it
 * back, calls it once and frees it.
 */
#include "platform/host/GdkTextClipboard.h"

#include <memory>

namespace platform {

namespace {

void textRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ui::Clipboard::TextHandler> handler(
        static_cast<ui::Clipboard::TextHandler*>(data));
    char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
    // Stays empty when the read gives no text; the error is not asked for, so a failure looks the
    // same to the handler.
    std::optional<std::string> read;
    if (text) {
        read = std::string(text);
        g_free(text);
    }
    (*handler)(std::move(read));
}

} // namespace

GdkTextClipboard::GdkTextClipboard(GdkClipboard* clipboard)
    : clipboard_(GDK_CLIPBOARD(g_object_ref(clipboard))) {}

GdkTextClipboard::~GdkTextClipboard() {
    g_object_unref(clipboard_);
}

void GdkTextClipboard::setText(const std::string& text) {
    gdk_clipboard_set_text(clipboard_, text.c_str());
}

void GdkTextClipboard::readText(TextHandler handler) {
    gdk_clipboard_read_text_async(clipboard_, nullptr, textRead,
                                  new TextHandler(std::move(handler)));
}

} // namespace platform
