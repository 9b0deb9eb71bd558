#include "payment/catalogue/ObjectIdRenames.h"
#include "payment/catalogue/ObjectIdSet.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace payment::catalogue;

namespace {

// Temporary keys come in any order a save or a caller lists its objects in; each keeps the key
// it was given, and keys between, before or after them stay unrenamed.
TEST(ObjectIdRenamesTest, EachTemporaryKeyKeepsItsOwnWhateverTheOrder) {
    const std::vector<std::vector<long long>> orders = {
        {1, 2, 3, 4},
        {40, 30, 20, 10, 5, 1},
        {7, 1000, 3, 500, 2},
        {100},
    };
    for (const std::vector<long long>& order : orders) {
        ObjectIdRenames renamed;
        std::map<long long, long long> given;
        for (long long temporary : order) {
            given[temporary] = temporary * 10 + 7;
            renamed.add({"Product", temporary, true}, given[temporary]);
        }
        for (long long temporary = 0; temporary <= 1001; ++temporary) {
            ObjectId id{"Price", temporary, true};
            auto key = given.find(temporary);
            ASSERT_EQ(renamed.renames(id), key != given.end()) << temporary;
            std::optional<ObjectId> permanent = renamed.permanent(id);
            if (key == given.end()) {
                EXPECT_FALSE(permanent) << temporary;
                continue;
            }
            // The entity is the id's own: the table is kept by key alone.
            EXPECT_EQ(permanent, (ObjectId{"Price", key->second, false})) << temporary;
        }
    }
}

TEST(ObjectIdRenamesTest, AStoredIdIsItsOwnPermanentFormAndIsNotRenamed) {
    ObjectIdRenames renamed;
    renamed.add({"Product", 5, true}, 9);
    ObjectId stored{"Product", 5, false};
    EXPECT_FALSE(renamed.renames(stored));
    EXPECT_EQ(renamed.permanent(stored), stored);
    EXPECT_FALSE(ObjectIdRenames().renames({"Product", 5, true}));
    EXPECT_FALSE(ObjectIdRenames().permanent({"Product", 5, true}));
}

// The ids of a relation take their new forms in place and stay a sorted set: renamed keys may
// fall below stored ones, and a key may be given that the set already holds.
TEST(ObjectIdRenamesTest, ASetOfIdsTakesTheRenamedFormsAndStaysSortedWithoutRepeats) {
    struct Case {
        const char* what;
        std::vector<ObjectId> ids;
        std::map<long long, long long> given;
        std::vector<ObjectId> expected;
    };
    const std::vector<Case> cases = {
        {"renamed past the stored ones",
         {{"Product", 1, false}, {"Product", 2, false}, {"Product", 8, true}},
         {{8, 3}},
         {{"Product", 1, false}, {"Product", 2, false}, {"Product", 3, false}}},
        {"renamed below the stored ones",
         {{"Product", 5, false}, {"Product", 1, true}, {"Product", 2, true}},
         {{1, 9}, {2, 1}},
         {{"Product", 1, false}, {"Product", 5, false}, {"Product", 9, false}}},
        {"renamed to a key held already",
         {{"Product", 4, false}, {"Product", 6, true}},
         {{6, 4}},
         {{"Product", 4, false}}},
        {"nothing renamed",
         {{"Product", 3, false}, {"Product", 3, true}},
         {{7, 1}},
         {{"Product", 3, false}, {"Product", 3, true}}},
    };
    for (const Case& c : cases) {
        ObjectIdRenames renamed;
        for (const auto& [temporary, key] : c.given) {
            renamed.add({"Product", temporary, true}, key);
        }
        ObjectIdSet ids(c.ids);
        ids.rename(renamed);
        EXPECT_EQ(std::vector<ObjectId>(ids.begin(), ids.end()), c.expected) << c.what;
    }
}

} // namespace
