/*
 * Checks that property values stored by place number stay apart from one another, both within the
 * first 64 places, which a mask covers, and beyond them. The first test drives the slots directly
 * and compares them with a plain map after each random change. The second goes through a whole
 * record with 70 properties, from reading to changing, writing and copying.
 */
#include "payment/model/PropertySlots.h"
#include "payment/model/JSONRecord.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace payment {
namespace {

// Places past the masked 64 included, as a table may grow that large.
constexpr std::size_t kTableSize = 70;

// Compares all 70 places, not just the changed one, so a change that shifts or overwrites a
// neighbour is noticed. An unset place may answer with a null pointer or with an unset value, and
// both count as the same.
void expectSame(const PropertySlots& slots, const std::map<std::size_t, std::string>& expected,
                const std::string& step) {
    for (std::size_t place = 0; place < kTableSize; ++place) {
        const Value* held = slots.at(place);
        auto it = expected.find(place);
        if (it == expected.end()) {
            EXPECT_TRUE(!held || held->isUnset()) << step << ", place " << place;
        } else {
            ASSERT_TRUE(held && held->text()) << step << ", place " << place;
            EXPECT_EQ(*held->text(), it->second) << step << ", place " << place;
        }
    }
}

// Sets, replaces and unsets in any order keep every place's own value, on both sides of 64.
TEST(PropertySlotsTest, EveryPlaceKeepsItsOwnValueThroughAnyOrderOfChanges) {
    // 63 is the last place under the mask and 64 the first beyond it; 0 and 69 are the ends of the
    // table.
    const std::size_t edges[] = {0, 1, 31, 62, 63, 64, 65, 69};
    PropertySlots slots;
    std::map<std::size_t, std::string> expected;
    for (std::size_t place : edges) {
        slots.set(place, Value("edge " + std::to_string(place)), kTableSize);
        expected[place] = "edge " + std::to_string(place);
    }
    expectSame(slots, expected, "edges set");

    // The fixed seed repeats the same sequence in each run, so a failing step can be reproduced.
    std::mt19937 random(81);
    for (int step = 0; step < 2000; ++step) {
        std::size_t place = random() % kTableSize;
        // Roughly one step in three unsets a place, which may already be unset; that must be
        // harmless too.
        if (random() % 3 == 0) {
            slots.set(place, Value(), kTableSize);
            expected.erase(place);
        } else {
            std::string text = std::to_string(step);
            slots.set(place, Value(text), kTableSize);
            expected[place] = text;
        }
        expectSame(slots, expected, "step " + std::to_string(step));
        // Stops at the first bad step, as later ones would only repeat the same mismatch.
        if (HasFailure()) {
            return;
        }
    }
}

class WideRecord : public JSONRecord<WideRecord> {
public:
    static constexpr const char* kClassName = "WideRecord";
    const TablePtr& jsonDescriptors() const override {
        static const TablePtr table = [] {
            DescriptorTable rules;
            for (std::size_t i = 0; i < kTableSize; ++i) {
                // Counting from 100 gives every key three digits, so sorting by text and by number
                // agree: place 0 is k100 and place 69 is k169.
                std::string key = "k" + std::to_string(100 + i);
                rules.emplace(key, JSONObjectDescriptor::descriptorForStringWithJsonKey(key, true));
            }
            return std::make_shared<const DescriptorTable>(std::move(rules));
        }();
        return table;
    }
};

// A record with more properties than the mask covers reads and writes each of them.
TEST(PropertySlotsTest, ARecordWiderThanTheMaskReadsAndWritesEveryProperty) {
    Json sent = Json::object();
    // Sends every third key, from k100 to k169, which leaves gaps on both sides of 64.
    for (std::size_t i = 0; i < kTableSize; i += 3) {
        sent["k" + std::to_string(100 + i)] = "v" + std::to_string(i);
    }
    auto record = WideRecord::initWithJson(sent);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->proxyForJson(), sent);

    // k168 is place 68, which was not sent, so this adds a value beyond the mask. Unsetting k100
    // then removes the one at place 0.
    record->setValue("k168", Value("changed"));
    record->setValue("k100", Value());
    sent["k168"] = "changed";
    sent.erase("k100");
    EXPECT_EQ(record->proxyForJson(), sent);

    // A key without a rule can still be held by the record, and the copy must carry it along with
    // the slots.
    record->setValue("outsideTheTable", Value("kept"));
    WideRecord copy(*record);
    EXPECT_TRUE(copy.isEqualToJSONObjectWrapper(record.get()));
    ASSERT_TRUE(copy.value("outsideTheTable").text());
    EXPECT_EQ(*copy.value("outsideTheTable").text(), "kept");
}

} // namespace
} // namespace payment
