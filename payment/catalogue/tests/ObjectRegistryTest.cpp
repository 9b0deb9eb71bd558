/*
 * Checks the registry that maps object ids to shared objects: finding, replacing and taking single
 * entries, then walking and emptying the whole. Entries go by the id passed in, not by the object,
 * so bare products are stored under Price ids too. Results are compared by pointer, which tells
 * one entry from another.
 */
#include "payment/catalogue/ObjectRegistry.h"
#include "payment/catalogue/ZUDProduct.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace payment::catalogue;

namespace {

// Made outside any context; a fresh object per call keeps the pointer comparisons meaningful.
std::shared_ptr<ManagedObject> object() {
    return std::make_shared<ZUDProduct>();
}

// Ids of two entities and both kinds, with keys side by side, far apart, negative and on the
// edges of a page: each finds its own object, and nothing else is found.
TEST(ObjectRegistryTest, EachIdFindsItsOwnObjectAndOthersNone) {
    const std::vector<ObjectId> ids = {
        {"Product", 1, false},   {"Product", 1, true},          {"Price", 1, false},
        {"Product", 63, false},  {"Product", 64, false},        {"Product", -1, false},
        {"Product", -64, false}, {"Product", 1LL << 40, false},
    };
    ObjectRegistry registry;
    std::map<ObjectId, std::shared_ptr<ManagedObject>> objects;
    for (const ObjectId& id : ids) {
        objects[id] = object();
        registry.put(id, objects[id]);
    }
    ASSERT_EQ(registry.size(), ids.size());
    for (const ObjectId& id : ids) {
        const ObjectRegistry::Ptr* found = registry.find(id);
        ASSERT_TRUE(found) << id.entity.str() << id.key << id.temporary;
        EXPECT_EQ(*found, objects[id]);
    }
    // These lie close to held ids: Price 1 differs from a held one in being temporary, 65 follows
    // 64, -63 follows -64, and ProductShelf has no entry at all.
    for (const ObjectId& absent : std::vector<ObjectId>{{"Product", 2, false},
                                                        {"Price", 1, true},
                                                        {"Product", 65, false},
                                                        {"Product", -63, false},
                                                        {"ProductShelf", 1, false}}) {
        EXPECT_FALSE(registry.contains(absent)) << absent.entity.str() << absent.key;
    }
}

TEST(ObjectRegistryTest, TakingAndReplacingKeepTheCountAndLeaveTheRestInPlace) {
    ObjectRegistry registry;
    auto first = object();
    auto second = object();
    auto third = object();
    registry.put({"Product", 10, false}, first);
    registry.put({"Product", 11, false}, second);
    // Key 10 is put a second time, so third replaces first and the count stays at 2.
    registry.put({"Product", 10, false}, third);
    EXPECT_EQ(registry.size(), 2u);
    EXPECT_EQ(*registry.find({"Product", 10, false}), third);

    // Taken only when it is the object the caller expects there.
    EXPECT_EQ(registry.takeIfHeld({"Product", 10, false}, first), nullptr);
    EXPECT_EQ(*registry.find({"Product", 10, false}), third);
    EXPECT_EQ(registry.takeIfHeld({"Product", 10, false}, third), third);
    // The previous call already removed the entry, so there is nothing left to take and the count
    // falls by one, not two.
    EXPECT_EQ(registry.take({"Product", 10, false}), nullptr);
    EXPECT_EQ(registry.size(), 1u);
    EXPECT_EQ(*registry.find({"Product", 11, false}), second);
    // The page emptied and made again.
    EXPECT_EQ(registry.take({"Product", 11, false}), second);
    registry.put({"Product", 11, false}, first);
    EXPECT_EQ(*registry.find({"Product", 11, false}), first);
    EXPECT_EQ(registry.size(), 1u);
}

TEST(ObjectRegistryTest, EveryObjectIsVisitedOnceAndDrainingLetsGoOfEach) {
    ObjectRegistry registry;
    std::vector<std::weak_ptr<ManagedObject>> held;
    // Keys 0 to 297 in steps of 3 make 100 objects, even keys as Price, odd ones as Product, and
    // multiples of 5 as temporary.
    for (long long key = 0; key < 300; key += 3) {
        auto made = object();
        // Weak references, together with the move below, leave the registry as sole owner. An
        // object that drain failed to release would therefore not be expired at the end.
        held.push_back(made);
        registry.put({key % 2 ? "Product" : "Price", key, key % 5 == 0}, std::move(made));
    }
    std::size_t visited = 0;
    registry.forEach([&](const ObjectRegistry::Ptr& each) { visited += each ? 1 : 0; });
    EXPECT_EQ(visited, held.size());

    std::size_t drained = 0;
    registry.drain([&](ManagedObject&) { ++drained; });

    EXPECT_EQ(drained, held.size());
    EXPECT_EQ(registry.size(), 0u);
    for (const auto& gone : held) {
        EXPECT_TRUE(gone.expired());
    }
}

} // namespace
