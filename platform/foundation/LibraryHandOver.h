#pragma once

#if defined(__SANITIZE_THREAD__)
#define TILL_RACE_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TILL_RACE_CHECKED 1
#endif
#endif
#ifdef TILL_RACE_CHECKED
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

// A desktop library that starts work of ours on one of its pooled threads hands it over through
// its own locks, which a race-checking build cannot see (GLib locks with bare futexes). Without
// them, the worker's first touch of an object the starting thread built looks like a race. The
// starter calls handOverToLibraryThread(object) once the object is ready and before the library
// starts the work; each callback the library makes calls tookOverFromLibrary(object) first.
// Elsewhere both do nothing.
#ifdef TILL_RACE_CHECKED
inline void handOverToLibraryThread(void* object) {
    __tsan_release(object);
}
inline void tookOverFromLibrary(void* object) {
    __tsan_acquire(object);
}
#else
inline void handOverToLibraryThread(void*) {}
inline void tookOverFromLibrary(void*) {}
#endif

} // namespace platform
