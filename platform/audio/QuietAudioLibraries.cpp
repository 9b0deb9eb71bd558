/*
 * Routes ALSA and JACK messages into handlers of its own instead of stderr. The JACK handler drops
 * its text. The ALSA handler formats a message and keeps it if none is held yet, and
 * takeFirstAlsaComplaint hands that text out and empties the slot, so the next message can be
 * kept. A mutex guards the slot.
 */
#include "platform/audio/QuietAudioLibraries.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace platform::audio {

namespace {

std::mutex complaintMutex;
std::string firstComplaint;

void keepFirstAlsaComplaint(const char*, int, const char*, int error, const char* format, ...) {
    std::lock_guard lock(complaintMutex);
    if (!firstComplaint.empty()) {
        return;
    }
    // A message longer than 255 characters is cut there by vsnprintf, which still terminates it.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    firstComplaint = text;
    // Trailing line breaks go first, so that the error text appended below stays on the same line.
    // The cast matters because isspace is undefined for negative char values.
    while (!firstComplaint.empty() &&
           std::isspace(static_cast<unsigned char>(firstComplaint.back()))) {
        firstComplaint.pop_back();
    }
    if (error != 0) {
        firstComplaint += std::string(": ") + snd_strerror(error);
    }
}

void quietJack(const char*) {}

} // namespace

// Set before every probe: a library loaded meanwhile (a media framework's sound plugin) may
// have put its own handler in place.
void quietAudioLibraries() {
    snd_lib_error_set_handler(&keepFirstAlsaComplaint);
    jack_set_error_function(&quietJack);
    jack_set_info_function(&quietJack);
}

std::string takeFirstAlsaComplaint() {
    std::lock_guard lock(complaintMutex);
    return std::exchange(firstComplaint, std::string());
}

} // namespace platform::audio
