/*
 * Puts GATT requests for one remote device to the central's backend and brings the answers back to
 * the central's queue. Each request first passes failUnlessConnected, then goes to the backend
 * with the device's identifier and a completion wrapped by onQueue, which posts the answer to the
 * queue before user code sees it. Answers that need the Peripheral find it again through the
 * central by identifier. The state tested here is not changed in these methods; the central, a
 * friend class, has access to it.
 */
#include "platform/bluetooth/Peripheral.h"

#include "platform/bluetooth/Central.h"

namespace platform::bluetooth {

namespace {
// Keeps the items whose UUID is in the filter, in their old order. The empty filter needs its own
// case because uuidInList finds nothing in an empty list, which would drop every item instead of
// keeping them.
template <typename T>
std::vector<T> matching(std::vector<T> all, const std::vector<std::string>& filter) {
    if (filter.empty()) {
        return all;
    }
    std::erase_if(all, [&](const T& item) { return !uuidInList(item.uuid, filter); });
    return all;
}

// Moves a backend's answer to the central's queue. The answer may come on a backend's thread,
// which must never hold the central: were it the last owner, ending the central there would
// wait for that very thread.
template <typename T>
CentralBackend::Completion<T> onQueue(Central& central,
                                      std::function<void(Central&, Result<T>)> fn) {
    // The queue is captured beside the weak pointer so that the backend's thread can post without
    // locking the central to ask for it.
    return [weak = central.weak_from_this(), &queue = central.queue(),
            fn = std::move(fn)](Result<T> result) {
        Central::post(weak, queue,
                      [fn, result = std::move(result)](Central& self) { fn(self, result); });
    };
}
} // namespace

Peripheral::Peripheral(std::weak_ptr<Central> central, std::string identifier)
    : central_(std::move(central)), identifier_(std::move(identifier)) {}

// Returns true when the caller must stop. With a living central the error is posted to done; once
// the central is gone there is no queue left to answer on, so done is dropped without a call.
template <typename T> bool Peripheral::failUnlessConnected(const Completion<T>& done) {
    auto central = central_.lock();
    if (central && state_ == State::Connected) {
        return false;
    }
    if (done && central) {
        central->post([done](Central&) {
            done(bluetoothError(NotConnected, "The peripheral is not connected."));
        });
    }
    return true;
}

void Peripheral::discoverServices(const std::vector<std::string>& filter,
                                  Completion<std::vector<Service>> done) {
    if (failUnlessConnected(done)) {
        return;
    }
    auto owner = central_.lock();
    owner->backend_->discoverServices(
        identifier_,
        onQueue<std::vector<Service>>(
            *owner, [id = identifier_, filter, done](Central& c, Result<std::vector<Service>> r) {
                // Found by identifier rather than captured as this, so the answer does not depend
                // on the calling object's lifetime.
                auto self = c.peripheralFor(id);
                if (!r) {
                    done(r.error());
                    return;
                }
                // The unfiltered list is stored and the filter applies to the caller's answer
                // alone: with services 18F0 and 180A and the filter 18F0, services() holds both
                // while done gets one. A failed discovery leaves the earlier list in place.
                self->services_ = *r;
                done(matching(*r, filter));
            }));
}

void Peripheral::discoverCharacteristics(const Service& service,
                                         const std::vector<std::string>& filter,
                                         Completion<std::vector<Characteristic>> done) {
    if (failUnlessConnected(done)) {
        return;
    }
    auto owner = central_.lock();
    owner->backend_->discoverCharacteristics(
        identifier_, service,
        onQueue<std::vector<Characteristic>>(
            *owner, [filter, done](Central&, Result<std::vector<Characteristic>> r) {
                if (!r) {
                    done(r.error());
                    return;
                }
                done(matching(std::move(*r), filter));
            }));
}

void Peripheral::writeValue(const Characteristic& c, const Bytes& data, WriteType type,
                            Completion<void> done) {
    if (failUnlessConnected(done)) {
        return;
    }
    auto owner = central_.lock();
    owner->backend_->write(identifier_, c, data, type,
                           onQueue<void>(*owner, [done](Central&, Result<void> r) {
                               // The completion is optional for writes, and calling an empty
                               // std::function would throw.
                               if (done) {
                                   done(r);
                               }
                           }));
}

void Peripheral::readValue(const Characteristic& c, Completion<Bytes> done) {
    if (failUnlessConnected(done)) {
        return;
    }
    auto owner = central_.lock();
    const std::string id = identifier_;
    owner->backend_->read(id, c,
                          onQueue<Bytes>(*owner, [id, c, done](Central& central, Result<Bytes> r) {
                              auto self = central.peripheralFor(id);
                              // The value handler runs before the completion, so a caller waiting
                              // in done finds the value already handled. A failed read reaches
                              // done alone.
                              if (r && self->valueHandler_) {
                                  self->valueHandler_(c, *r);
                              }
                              done(std::move(r));
                          }));
}

void Peripheral::setNotifyValue(bool enabled, const Characteristic& c, Completion<void> done) {
    if (failUnlessConnected(done)) {
        return;
    }
    auto owner = central_.lock();
    owner->backend_->setNotify(identifier_, c, enabled,
                               onQueue<void>(*owner, [done](Central&, Result<void> r) {
                                   if (done) {
                                       done(r);
                                   }
                               }));
}

// Gives 0 once the central is gone, so a caller that splits data by this length must handle 0
// before looping. The connection state is not tested here.
size_t Peripheral::maximumWriteLength(WriteType type) const {
    auto central = central_.lock();
    return central ? central->backend_->maximumWriteLength(identifier_, type) : 0;
}

} // namespace platform::bluetooth
