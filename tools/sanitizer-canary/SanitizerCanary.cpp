// A deliberate leak and a deliberate data race of our own, each reached from a main-queue task
// that the GLib main loop runs from its idle callback, exactly as the app's screens, page
// messages and Bluetooth callbacks run, and a deliberate leak of the text the JavaScript engine
// makes of a page's message (ScriptMessageLeak.h). The sanitizer builds run it and expect the
// report: a suppression that matched a whole desktop library would hide it.
//   sanitizer_canary leak | race | bridge

#include "platform/dispatch/MainQueue.h"
#include "platform/host/MainLoopDriver.h"
#include "tools/sanitizer-canary/ScriptMessageLeak.h"

#include <glib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int* volatile leaked = nullptr;
int shared = 0;
std::atomic<bool> written{false};

__attribute__((noinline)) void leakFromMainQueue() {
    leaked = new int[16]();
    leaked = nullptr;
}

// The relaxed flag lets the main thread wait for the other write without ordering the two.
__attribute__((noinline)) void raceFromMainQueue() {
    std::thread writer([] {
        shared = 1;
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed)) {
        std::this_thread::yield();
    }
    shared = 2;
    writer.join();
    // Read, so that the writes are not optimised away.
    std::printf("shared value %d\n", shared);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "bridge") == 0) {
        if (!canary::leakThroughScriptMessage()) {
            std::fprintf(stderr, "sanitizer_canary: the page posted no message\n");
            return 1;
        }
        return 0;
    }
    if (argc != 2 || (std::strcmp(argv[1], "leak") != 0 && std::strcmp(argv[1], "race") != 0)) {
        std::fprintf(stderr, "usage: sanitizer_canary leak|race|bridge\n");
        return 2;
    }
    const bool leak = std::strcmp(argv[1], "leak") == 0;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    {
        platform::MainLoopDriver driver;
        platform::mainQueue().async([leak, loop] {
            if (leak) {
                leakFromMainQueue();
            } else {
                raceFromMainQueue();
            }
            g_main_loop_quit(loop);
        });
        g_main_loop_run(loop);
    }
    g_main_loop_unref(loop);
    return 0;
}
