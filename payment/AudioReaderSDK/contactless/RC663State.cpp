/*
 * Holds the one library state with its mutex, and wraps the hooks for the rest of the library.
 * Each wrapper copies the hooks under the lock and calls the copy after releasing it. A missing
 * hook has a fixed outcome: a write gives -16, the clock reads 0 and the others do nothing.
 */
#include "payment/AudioReaderSDK/contactless/RC663State.h"

#include "platform/foundation/SecureZero.h"

namespace payment {

namespace rc663 {

LibraryState& state() {
    static LibraryState library;
    return library;
}

std::mutex& stateMutex() {
    static std::mutex mutex;
    return mutex;
}

void resetLibraryState() {
    locked([](LibraryState& library) {
        // Set aside first, as the fresh state assigned below would erase them.
        RFHooks hooks = std::move(library.hooks);
        // The buffers held card answers and key frames.
        platform::secureZero(library.receive.data(), library.receive.size());
        platform::secureZero(library.reply.data(), library.reply.size());
        library = LibraryState{};
        library.hooks = std::move(hooks);
        return 0;
    });
}

namespace {

// The copy also keeps a running hook alive if rfSetHooks replaces it from another thread.
RFHooks hooksCopy() {
    return locked([](LibraryState& library) { return library.hooks; });
}

} // namespace

int writeToController(const uint8_t* packet, int length) {
    auto write = hooksCopy().rc663Write;
    return write ? write(packet, length) : kRFNoController;
}

void sleepFor(unsigned ms) {
    if (auto sleep = hooksCopy().rfSleep) {
        sleep(ms);
    }
}

uint64_t tickCount() {
    auto tick = hooksCopy().rfGetTickCount;
    return tick ? tick() : 0;
}

void reportCard(int slot) {
    if (auto detected = hooksCopy().rfCardDetected) {
        detected(slot);
    }
}

void trace(const char* label) {
    if (auto debug = hooksCopy().rfDbgData) {
        debug(label, nullptr, 0);
    }
}

} // namespace rc663

void rfSetHooks(RFHooks hooks) {
    rc663::locked([&hooks](rc663::LibraryState& library) {
        library.hooks = std::move(hooks);
        return 0;
    });
}

} // namespace payment
