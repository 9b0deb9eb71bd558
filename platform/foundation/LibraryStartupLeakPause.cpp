// Linked into every program of a leak-checking build (cmake/Modules.cmake).
//
// Before main, the shared libraries run their own initialisers, and some of what they allocate
// there they later let go of on purpose: GLib's first block of quark names is replaced, never
// freed, once the program has interned more names than it holds, so that readers still holding
// the old block stay safe. Those initialisers keep no frame pointers, so the checker sees only
// an allocator frame and no suppression line can name them. The check leaves out what is
// allocated while the libraries start: the pause begins before the first library initialiser (a
// program's pre-initialisers run before any library's) and ends with the program's own first
// initialiser, before any static object of ours is built.

#include "platform/foundation/LeakCheckPause.h"

#ifdef TILL_LEAK_CHECKED
namespace {

void pauseWhileLibrariesStart() {
    __lsan_disable();
}

__attribute__((constructor(101))) void resumeOnceLibrariesStarted() {
    __lsan_enable();
}

__attribute__((section(".preinit_array"),
               used)) void (*const pauseEntry)() = &pauseWhileLibrariesStart;

} // namespace
#endif
