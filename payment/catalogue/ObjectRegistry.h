#pragma once

#include "payment/catalogue/ObjectId.h"

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace payment::catalogue {

class ManagedObject;

// A context's objects by id. Each entity's ids are kept in pages of neighbouring keys, rather
// than in a hash table with a node for each object: a catalogue's context holds an object for
// every product and price, and reads, renames and lets go of them in the order of their keys.
// Neighbours then sit side by side, and an object costs no allocation of its own here. Ids far
// apart cost a page each, a kilobyte.
class ObjectRegistry {
public:
    using Ptr = std::shared_ptr<ManagedObject>;

    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Null when no object has the id.
    const Ptr* find(const ObjectId& id) const;
    bool contains(const ObjectId& id) const { return find(id) != nullptr; }
    // Registers the object under the id, in place of the one there.
    void put(const ObjectId& id, Ptr object);
    // Takes the object out; null when no object has the id.
    Ptr take(const ObjectId& id) { return takeOut(id, nullptr); }
    // Takes the object out only when it is `object`; null otherwise.
    Ptr takeIfHeld(const ObjectId& id, const Ptr& object) { return takeOut(id, object.get()); }
    std::size_t size() const { return size_; }

    // Calls visit(object) for each object.
    template <class Visit> void forEach(Visit&& visit) const {
        walk([&](const Ptr& object) { visit(object); });
    }
    // Calls visit(object) for each object and lets go of it in the same pass: a second walk
    // of a catalogue's objects would fetch each into the cache again.
    template <class Visit> void drain(Visit&& visit) {
        walk([&](Ptr& object) {
            visit(*object);
            object.reset();
        });
        spaces_.clear();
        size_ = 0;
    }

private:
    static constexpr int kPageBits = 6;
    static constexpr long long kPageSlots = 1LL << kPageBits;
    struct Page {
        std::array<Ptr, kPageSlots> slots;
        std::size_t held = 0;
    };
    // The pages of one entity's permanent or temporary ids, by key / kPageSlots.
    struct Space {
        EntityName entity;
        bool temporary = false;
        std::unordered_map<long long, std::unique_ptr<Page>> pages;
    };

    // Calls visit(slot) for each slot that holds an object.
    template <class Visit> void walk(Visit&& visit) const {
        for (const std::unique_ptr<Space>& space : spaces_) {
            for (auto& [number, page] : space->pages) {
                for (Ptr& slot : page->slots) {
                    if (slot) {
                        visit(slot);
                    }
                }
            }
        }
    }
    // Takes the object out when it is `expected`, or whatever it is when that is null.
    Ptr takeOut(const ObjectId& id, const ManagedObject* expected);

    // Null when the registry holds no id of the entity and kind.
    Space* spaceOf(const ObjectId& id) const;
    Page* pageOf(const ObjectId& id) const;
    static std::size_t slotOf(const ObjectId& id) {
        return static_cast<std::size_t>(id.key & (kPageSlots - 1));
    }

    // A handful: one for each entity and kind of id in use.
    std::vector<std::unique_ptr<Space>> spaces_;
    std::size_t size_ = 0;
};

} // namespace payment::catalogue
