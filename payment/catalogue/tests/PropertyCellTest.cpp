/*
 * Checks that a PropertyCell gives back exactly the value put into it, whether an attribute, a
 * to-one or a to-many relation, and that ObjectIdSet stays sorted without duplicates. A table of
 * edge values goes through construction, copy, move and assignment; further tests cover the
 * accessors for each kind and the independence of copies. The sets are checked both when built at
 * once and when grown id by id.
 */
#include "payment/catalogue/PropertyCell.h"
#include "payment/catalogue/ObjectIdSet.h"

#include <gtest/gtest.h>

#include <limits>

using namespace payment::catalogue;
using payment::Date;
using payment::Decimal;

namespace {

// One row of the table; empty is what isEmpty() must answer for the value, and name labels a
// failure.
struct CellCase {
    const char* name;
    PropertyValue value;
    bool empty;
};

// Only nil, a missing target and an empty list of targets count as empty; false and a text of
// length zero are values. The stored target's number, 1LL << 40, would come back as 0 if it were
// cut to 32 bits, and the text with a zero byte would end after "a" if its length were not kept.
std::vector<CellCase> cellCases() {
    return {
        {"nil", AttributeValue(), true},
        {"smallest integer", AttributeValue(std::numeric_limits<long long>::min()), false},
        {"largest integer", AttributeValue(std::numeric_limits<long long>::max()), false},
        {"false", AttributeValue(false), false},
        {"true", AttributeValue(true), false},
        {"amount with trailing zero", AttributeValue(*Decimal::parse("-12.50")), false},
        {"amount of eighteen digits", AttributeValue(*Decimal::parse("123456789.123456789")),
         false},
        {"empty text", AttributeValue(std::string()), false},
        {"text that fits in place", AttributeValue(std::string(20, 'a')), false},
        {"text one byte longer", AttributeValue(std::string(21, 'b')), false},
        {"text with a zero byte", AttributeValue(std::string("a\0b", 3)), false},
        {"date before 1970", AttributeValue(Date(Date::duration(-123456789012345))), false},
        {"no target", ToOneValue(), true},
        {"temporary target", ToOneValue(ObjectId{"Price", 7, true}), false},
        {"stored target", ToOneValue(ObjectId{"Product", 1LL << 40, false}), false},
        {"no targets", ToManyValue(), true},
        {"targets", ToManyValue{{"Price", 2, false}, {"Price", 1, true}}, false},
    };
}

TEST(PropertyCellTest, KeepsEveryKindOfValueExactly) {
    for (const CellCase& each : cellCases()) {
        SCOPED_TRACE(each.name);
        PropertyCell cell(each.value);
        EXPECT_EQ(cell.value(), each.value);
        EXPECT_EQ(cell.isEmpty(), each.empty);
        PropertyCell copy = cell;
        EXPECT_EQ(copy.value(), each.value);
        PropertyCell moved = std::move(copy);
        EXPECT_EQ(moved.value(), each.value);
        // Reading the cell after the move is intended: a moved-from cell must be in a known state,
        // nil.
        EXPECT_TRUE(copy.isEmpty()) << "a moved-from cell is nil";
        // Assigns over a cell that already holds a value, which must be replaced completely.
        moved = cell;
        EXPECT_EQ(moved.value(), each.value);
    }
}

TEST(PropertyCellTest, AnswersEachKindThroughItsOwnAccessor) {
    PropertyCell text(AttributeValue(std::string(30, 'x')));
    EXPECT_EQ(text.text(), std::string(30, 'x'));
    // Asking for another kind gives an empty answer instead of failing, so callers can probe a
    // cell without checking its kind first.
    EXPECT_FALSE(text.target());
    EXPECT_TRUE(text.targets().empty());
    EXPECT_EQ(PropertyCell::ofText("read").attribute(), AttributeValue(std::string("read")));

    PropertyCell target(ToOneValue(ObjectId{"Product", 3, false}));
    EXPECT_EQ(target.target(), (ObjectId{"Product", 3, false}));
    EXPECT_TRUE(isNil(target.attribute()));
    EXPECT_FALSE(target.text());
    EXPECT_FALSE(target.isToMany());
    EXPECT_EQ(target.heldTargets(), nullptr);
}

TEST(PropertyCellTest, CopiesOwnWhatTheyKeepAside) {
    PropertyCell longText(AttributeValue(std::string(40, 'l')));
    // Both texts are too long to be kept in place. Replacing the copy's 40 letters with 50 others
    // must leave the original's 40 untouched.
    PropertyCell copy = longText;
    copy = PropertyCell(AttributeValue(std::string(50, 'm')));
    EXPECT_EQ(longText.text(), std::string(40, 'l'));

    PropertyCell targets = PropertyCell::emptyToMany();
    EXPECT_EQ(targets.heldTargets(), nullptr) << "no block for a relation with no targets";
    targets.targetsToChange().insert({"Price", 1, false});
    // The copy is taken between the two inserts, so it must stay at one target while the original
    // grows to two.
    PropertyCell before = targets;
    targets.targetsToChange().insert({"Price", 2, false});
    EXPECT_EQ(before.targets().size(), 1u);
    EXPECT_EQ(targets.targets().size(), 2u);

    PropertyCell nil;
    nil.targetsToChange().insert({"Price", 3, false});
    EXPECT_TRUE(nil.isToMany()) << "a cell of another kind becomes a to-many one";
    EXPECT_EQ(nil.targets().size(), 1u);
}

TEST(ObjectIdSetTest, KeepsIdsSortedAndOnce) {
    ObjectId price1{"Price", 1, false};
    ObjectId price2{"Price", 2, false};
    ObjectId product1{"Product", 1, false};
    // Ids sort by entity name before number, so Product 1 comes after Price 2; four ids with one
    // repeated leave three.
    ObjectIdSet ids(std::vector<ObjectId>{product1, price2, price1, price2});
    EXPECT_EQ(std::vector<ObjectId>(ids.begin(), ids.end()),
              (std::vector<ObjectId>{price1, price2, product1}));

    ObjectIdSet grown;
    // Each new id lands before the ones already there: price2 ahead of product1, then price1 at
    // the front. The second price2 is dropped.
    for (const ObjectId& id : {product1, price2, price1, price2}) {
        grown.insert(id);
    }
    EXPECT_EQ(grown, ids) << "ids added out of order land in place";
    // insert() answers false for an id already held, and erase() answers how many it removed: 1
    // the first time, 0 the second.
    EXPECT_FALSE(grown.insert(price1));
    EXPECT_EQ(grown.count(price2), 1u);
    EXPECT_EQ(grown.erase(price2), 1u);
    EXPECT_EQ(grown.erase(price2), 0u);
    EXPECT_EQ(grown.count(price2), 0u);
    EXPECT_EQ(grown.size(), 2u);
    EXPECT_EQ(grown.count(ObjectId{"Price", 1, true}), 0u) << "a temporary id is another id";
}

} // namespace
