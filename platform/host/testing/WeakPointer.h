#pragma once

#include <glib-object.h>

namespace platform::hosttest {

// A GObject watched without being held: it reads null from the moment the object is disposed,
// and stops watching when it goes out of scope, whichever comes first.
template <typename T> class WeakPointer {
public:
    explicit WeakPointer(T* object) : object_(object) {
        if (object_) {
            g_object_add_weak_pointer(G_OBJECT(object_), slot());
        }
    }
    ~WeakPointer() {
        if (object_) {
            g_object_remove_weak_pointer(G_OBJECT(object_), slot());
        }
    }
    WeakPointer(const WeakPointer&) = delete;
    WeakPointer& operator=(const WeakPointer&) = delete;

    T* get() const { return object_; }

private:
    gpointer* slot() { return reinterpret_cast<gpointer*>(&object_); }

    T* object_;
};

} // namespace platform::hosttest
