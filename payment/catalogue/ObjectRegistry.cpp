/*
 * Keeps shared pointers to objects in pages of 64 slots, found by entity and kind of id, then by
 * the key's high bits, then by its low six bits. Key 130 falls in page 2, slot 2; key -1 in page
 * -1, slot 63. Look-ups create nothing; put() makes the space and page it needs, and takeOut()
 * drops a page once its last object goes.
 */
#include "payment/catalogue/ObjectRegistry.h"

namespace payment::catalogue {

ObjectRegistry::Space* ObjectRegistry::spaceOf(const ObjectId& id) const {
    for (const std::unique_ptr<Space>& space : spaces_) {
        if (space->entity == id.entity && space->temporary == id.temporary) {
            return space.get();
        }
    }
    return nullptr;
}

ObjectRegistry::Page* ObjectRegistry::pageOf(const ObjectId& id) const {
    Space* space = spaceOf(id);
    if (!space) {
        return nullptr;
    }
    // Shifting floors, so that negative keys have pages of their own too.
    auto page = space->pages.find(id.key >> kPageBits);
    return page == space->pages.end() ? nullptr : page->second.get();
}

// The pointer leads into the page's slot, so it must not be kept past a later put() or take() of
// that id.
const ObjectRegistry::Ptr* ObjectRegistry::find(const ObjectId& id) const {
    Page* page = pageOf(id);
    const Ptr* object = page ? &page->slots[slotOf(id)] : nullptr;
    return object && *object ? object : nullptr;
}

void ObjectRegistry::put(const ObjectId& id, Ptr object) {
    if (!object) {
        (void)take(id);
        return;
    }
    Space* space = spaceOf(id);
    if (!space) {
        spaces_.push_back(std::make_unique<Space>(Space{id.entity, id.temporary, {}}));
        space = spaces_.back().get();
    }
    std::unique_ptr<Page>& page = space->pages[id.key >> kPageBits];
    if (!page) {
        page = std::make_unique<Page>();
    }
    Ptr& slot = page->slots[slotOf(id)];
    // Replacing an object leaves both counts alone; only filling an empty slot raises them.
    if (!slot) {
        ++page->held;
        ++size_;
    }
    slot = std::move(object);
}

ObjectRegistry::Ptr ObjectRegistry::takeOut(const ObjectId& id, const ManagedObject* expected) {
    Space* space = spaceOf(id);
    if (!space) {
        return nullptr;
    }
    auto page = space->pages.find(id.key >> kPageBits);
    if (page == space->pages.end()) {
        return nullptr;
    }
    Ptr& slot = page->second->slots[slotOf(id)];
    if (expected && slot.get() != expected) {
        return nullptr;
    }
    // Moving out empties the slot, and an already empty one yields null with the counts untouched.
    Ptr object = std::move(slot);
    if (object) {
        --size_;
        // An empty page goes: a download lets go of its objects part by part.
        if (--page->second->held == 0) {
            space->pages.erase(page);
        }
    }
    return object;
}

} // namespace payment::catalogue
