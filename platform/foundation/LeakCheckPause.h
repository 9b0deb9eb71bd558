#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TILL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILL_LEAK_CHECKED 1
#endif
#endif
#ifdef TILL_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

// Around one call into a desktop library that loses some of what it allocates inside: while one
// of these lives, a leak-checking build leaves this thread's allocations out of the check. The
// libraries keep no frame pointers, so the checker sees only an allocator frame and cannot tell
// their losses from ours by a suppression line; the pause names the call instead. Only around a
// call that runs no code of ours. Elsewhere it does nothing.
class LeakCheckPause {
public:
#ifdef TILL_LEAK_CHECKED
    LeakCheckPause() {
        __lsan_disable();
    }
    ~LeakCheckPause() {
        __lsan_enable();
    }
#else
    // Not trivial, so that a pause this build leaves empty is not taken for an unused variable.
    LeakCheckPause() {}
    ~LeakCheckPause() {}
#endif
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

} // namespace platform
