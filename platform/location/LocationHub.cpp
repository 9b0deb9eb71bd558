/*
 * Connects one positioning backend to the managers that share it. Backend events may arrive on any
 * thread; each is queued to the main queue, checked against the current backend, and then handed
 * to the delegates of the live managers. In the other direction, a change of a manager's updating
 * flag starts or stops the backend. The mutex guards the backend pointer, while the manager list,
 * the last fix and the running flag rely on main-queue use.
 */
#include "platform/location/LocationHub.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/location/GeoClueBackend.h"
#include "platform/location/LocationManager.h"

#include <algorithm>

namespace platform::location {

LocationHub& LocationHub::shared() {
    static LocationHub hub;
    return hub;
}

void LocationHub::setBackend(std::shared_ptr<LocationBackend> backend) {
    {
        std::lock_guard lock(mutex_);
        backend_ = backend;
    }
    last_.reset();
    running_ = false;
    // Started after the lock is released, because the events' check takes the same mutex.
    backend->start(eventsFor(backend));
}

std::shared_ptr<LocationBackend> LocationHub::backend() {
    std::shared_ptr<LocationBackend> made;
    {
        std::lock_guard lock(mutex_);
        if (backend_) {
            return backend_;
        }
        made = backend_ = std::make_shared<GeoClueBackend>();
    }
    made->start(eventsFor(made));
    return made;
}

bool LocationHub::isCurrent(const std::shared_ptr<LocationBackend>& backend) {
    std::lock_guard lock(mutex_);
    return backend_ == backend;
}

// Events of a backend that was replaced meanwhile are dropped.
LocationBackend::Events LocationHub::eventsFor(const std::shared_ptr<LocationBackend>& backend) {
    // Weak, because a backend that keeps its events would otherwise own itself through them and
    // never be destroyed.
    std::weak_ptr<LocationBackend> source = backend;
    auto onMain = [this, source](auto fn) {
        mainQueue().async([this, source, fn] {
            // Checked when the queued call runs, not when it is posted, so an event already
            // waiting at the time of a replacement is caught too.
            if (auto b = source.lock(); b && isCurrent(b)) {
                fn();
            }
        });
    };
    LocationBackend::Events events;
    events.authorizationChanged = [this, onMain](AuthorizationStatus status) {
        onMain([this, status] {
            for (auto& m : managers(false)) {
                if (auto d = m->delegate_.lock()) {
                    d->locationManagerDidChangeAuthorizationStatus(*m, status);
                }
            }
        });
    };
    events.updated = [this, onMain](const Location& location) {
        onMain([this, location] { deliver(location); });
    };
    events.failed = [this, onMain](const Error& error) {
        onMain([this, error] {
            for (auto& m : managers(true)) {
                if (auto d = m->delegate_.lock()) {
                    d->locationManagerDidFailWithError(*m, error);
                }
            }
        });
    };
    return events;
}

void LocationHub::deliver(const Location& location) {
    std::optional<Location> old = last_;
    // Stored before the delegates are called, so a delegate that asks its manager for the location
    // gets the new fix.
    last_ = location;
    for (auto& m : managers(true)) {
        if (auto d = m->delegate_.lock()) {
            d->locationManagerDidUpdateToLocation(*m, location, old);
        }
    }
}

std::vector<std::shared_ptr<LocationManager>> LocationHub::managers(bool updatingOnly) {
    // The strong references keep the managers alive through a delivery, and the separate list lets
    // a delegate create or drop managers while the caller iterates.
    std::vector<std::shared_ptr<LocationManager>> live;
    for (auto& w : managers_) {
        if (auto m = w.lock(); m && (!updatingOnly || m->isUpdating())) {
            live.push_back(m);
        }
    }
    return live;
}

void LocationHub::add(const std::shared_ptr<LocationManager>& manager) {
    managers_.push_back(manager);
}

void LocationHub::remove(const LocationManager* manager) {
    std::erase_if(managers_, [manager](const std::weak_ptr<LocationManager>& w) {
        auto m = w.lock();
        // A manager under destruction can no longer be locked, so its entry goes through the
        // expired test, along with any other dead entry.
        return !m || m.get() == manager;
    });
}

void LocationHub::updatingChanged(const LocationManager& changed) {
    bool wanted = changed.isUpdating() || !managers(true).empty();
    if (changed.isUpdating()) {
        // Each start passes this manager's own settings, so with several managers updating, the
        // latest start decides the accuracy and distance.
        backend()->startUpdates(changed.desiredAccuracy(), changed.distanceFilter());
        running_ = true;
    } else if (running_ && !wanted) {
        backend()->stopUpdates();
        running_ = false;
    }
}

} // namespace platform::location
