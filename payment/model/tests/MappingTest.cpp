/*
 * Checks how records are read from JSON, held as values and written back through tables of key
 * rules. The small record classes at the top each supply a static table, and the tests feed them
 * variations of one full input. A read gives a null pointer when a required key fails, while a
 * failed optional key just leaves its property unset. Later tests cover lists that drop unreadable
 * members, the log lines for skipped rows, and the free helpers for typed JSON access, error data
 * and colours.
 */
#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/JSONRecord.h"
#include "payment/model/JsonAccess.h"
#include "payment/model/RecordArray.h"
#include "payment/model/tests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace payment;
using D = JSONObjectDescriptor;
using A = JSONObjectArrayDescriptor;

namespace {

// The smallest nested record: its one key is required, so {} is refused. The other records rely on
// that to bring about a failure one level down.
class Child : public JSONRecord<Child> {
public:
    static constexpr const char* kClassName = "Child";
    const TablePtr& jsonDescriptors() const override {
        // Built on the first call and shared by all instances, which keeps the returned reference
        // valid after any one record is gone.
        static const TablePtr table = std::make_shared<const DescriptorTable>(
            DescriptorTable{{"name", D::descriptorForStringWithJsonKey("name")}});
        return table;
    }
    std::optional<std::string> name() const { return stringValue("name"); }
};

// Holds one property for each kind of rule. title, count, flag and tags must be present, while
// note, child and children pass true as the last argument and may be missing or wrong. The using
// lines make the typed readers callable from the tests.
class Sample : public JSONRecord<Sample> {
public:
    static constexpr const char* kClassName = "Sample";
    const TablePtr& jsonDescriptors() const override {
        static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
            {"title", D::descriptorForStringWithDefaultWithJsonKey("title")},
            {"count", D::descriptorForNumberWithDefaultWithJsonKey("count")},
            {"flag", D::descriptorWithJsonKey("flag", ValueType::number(), Value(Json(0)))},
            {"note", D::descriptorForStringWithJsonKey("note", true)},
            {"child", D::descriptorWithJsonKey("child", ValueType::record<Child>(), Value(), true)},
            {"tags", A::descriptorForArrayWithStringWithDefaultWithJsonKey("tags")},
            {"children",
             A::descriptorWithJsonKey("children", ValueType::record<Child>(), Value(), true)},
        });
        return table;
    }
    using NRVJSONObject::integerValue;
    using NRVJSONObject::recordArray;
    using NRVJSONObject::recordValue;
    using NRVJSONObject::stringValue;
};

// Has the nested rules of Sample without the final true, so a refused child or a single refused
// member refuses the whole record.
class RequiredChild : public JSONRecord<RequiredChild> {
public:
    static constexpr const char* kClassName = "RequiredChild";
    const TablePtr& jsonDescriptors() const override {
        static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
            {"child", D::descriptorWithJsonKey("child", ValueType::record<Child>(), Value())},
            {"children", A::descriptorWithJsonKey("children", ValueType::record<Child>(), Value())},
        });
        return table;
    }
};

// With no required key there is nothing to refuse, so even a null input gives a record.
class AllOptional : public JSONRecord<AllOptional> {
public:
    static constexpr const char* kClassName = "AllOptional";
    const TablePtr& jsonDescriptors() const override {
        static const TablePtr table = std::make_shared<const DescriptorTable>(
            DescriptorTable{{"note", D::descriptorForStringWithJsonKey("note", true)}});
        return table;
    }
};

// A row that counts how often it is read.
class CountedRow : public JSONRecord<CountedRow> {
public:
    static constexpr const char* kClassName = "CountedRow";
    static inline int reads = 0;
    const TablePtr& jsonDescriptors() const override {
        static const TablePtr table = std::make_shared<const DescriptorTable>(
            DescriptorTable{{"name", D::descriptorForStringWithJsonKey("name")}});
        return table;
    }
    // Hides the base class's readJson, so a read made through the row type is counted before the
    // base does the real work.
    static RecordPtr readJson(const Json* json) {
        ++reads;
        return JSONRecord::readJson(json);
    }
    std::optional<std::string> name() const { return stringValue("name"); }
};

// The rows rule is lenient about members but not about the key itself: a bad row is dropped,
// whereas rows that are no array refuse the page.
class Page : public JSONRecord<Page> {
public:
    static constexpr const char* kClassName = "Page";
    const TablePtr& jsonDescriptors() const override {
        static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
            {"title", D::descriptorForStringWithJsonKey("title")},
            {"rows", A::descriptorSkippingMalformedMembersWithJsonKey(
                         "rows", ValueType::record<CountedRow>())},
            {"total", D::descriptorForNumberWithJsonKey("total", true)},
        });
        return table;
    }
    using NRVJSONObject::integerValue;
    using NRVJSONObject::recordArray;
    using NRVJSONObject::stringValue;
};

// Satisfies each rule of Sample. "extra" has no rule, so reading ignores it and writing does not
// bring it back.
const Json kFull = Json::parse(R"({"title":"Tea","count":3,"flag":true,"note":"n",
    "child":{"name":"c"},"tags":["a","b"],"children":[{"name":"x"},{"name":"y"}],"extra":1})");

// Works on a copy, so cases cannot affect one another. Passing nullptr stores a JSON null under
// the key, which is a different case from removing it with without().
Json with(const char* key, Json value) {
    Json json = kFull;
    json[key] = std::move(value);
    return json;
}

Json without(const char* key) {
    Json json = kFull;
    json.erase(key);
    return json;
}

} // namespace

TEST(Mapping, ReadsEveryKindOfRule) {
    auto sample = Sample::initWithJson(kFull);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->stringValue("title"), "Tea");
    EXPECT_EQ(sample->integerValue("count"), 3);
    // The input holds true, and the number rule reads it as 1.
    EXPECT_EQ(sample->integerValue("flag"), 1);
    EXPECT_EQ(sample->recordValue<Child>("child")->name(), "c");
    auto children = sample->recordArray<Child>("children");
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1]->name(), "y");
}

TEST(Mapping, NonObjectsAndAbsentInput) {
    // Valid JSON of another kind than an object is refused outright, before any key could matter.
    for (const char* text : {"[]", "\"text\"", "12", "true"}) {
        EXPECT_FALSE(Sample::initWithJson(Json::parse(text))) << text;
    }
    // A null input acts like an empty object: Sample refuses both for its missing required keys,
    // and AllOptional accepts both.
    EXPECT_FALSE(Sample::initWithJson(nullptr));
    EXPECT_FALSE(Sample::initWithJson(Json::object()));
    auto empty = AllOptional::initWithJson(nullptr);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->value("note").isUnset());
    EXPECT_TRUE(AllOptional::initWithJson(Json::object()));
}

// Each row: the input with one key changed, whether the record is read, and for an accepted
// record what the property then holds.
TEST(Mapping, RefusalRules) {
    struct Case {
        const char* name;
        Json json;
        bool accepted;
    };
    // Only required keys can turn a row to false. Types are not converted, so the text "3" does
    // not count as a number, and a null under a required key is as bad as a missing one.
    const Case cases[] = {
        {"required key missing", without("title"), false},
        {"required key null", with("title", nullptr), false},
        {"number where a string is due", with("title", 5), false},
        {"digits string where a number is due", with("count", "3"), false},
        {"optional key null", with("note", nullptr), true},
        {"optional key of the wrong type", with("note", 7), true},
        {"optional nested record refused", with("child", Json::object()), true},
        {"optional nested record not an object", with("child", "c"), true},
        {"optional array with a null member",
         with("children", Json::parse(R"([{"name":"x"},null])")), true},
        {"required array with a wrong member", with("tags", Json::parse(R"(["a",1])")), false},
        {"required array not an array", with("tags", "a"), false},
        {"unknown keys", with("other", Json::array()), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<bool>(Sample::initWithJson(c.json)), c.accepted) << c.name;
    }
    // One null member unsets the whole optional array: the readable {"name":"x"} is not kept
    // either. Leaving out single members takes the skipping rule that Page uses.
    auto sample = Sample::initWithJson(with("children", Json::parse(R"([{"name":"x"},null])")));
    EXPECT_TRUE(sample->value("children").isUnset());
    EXPECT_TRUE(Sample::initWithJson(with("note", 7))->value("note").isUnset());
}

TEST(Mapping, NestedRequiredRecordsRefuseTheParent) {
    // An empty array is enough for the required children; only a member that fails refuses the
    // parent.
    EXPECT_TRUE(
        RequiredChild::initWithJson(Json::parse(R"({"child":{"name":"a"},"children":[]})")));
    EXPECT_FALSE(RequiredChild::initWithJson(Json::parse(R"({"child":{},"children":[]})")));
    // The first member is readable, but the second lacks its name, and that alone refuses the
    // parent.
    EXPECT_FALSE(RequiredChild::initWithJson(
        Json::parse(R"({"child":{"name":"a"},"children":[{"name":"a"},{}]})")));
}

TEST(Mapping, DefaultsReadAsUnsetAndAreWrittenBack) {
    // Each value here equals its rule's default: "" for title, -1 for count and 0 for flag. The
    // comparison goes by number, so -1.0 matches -1 and false matches 0.
    Json json = kFull;
    json["title"] = "";
    json["count"] = -1.0;
    json["flag"] = false;
    auto sample = Sample::initWithJson(json);
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->value("title").isUnset());
    EXPECT_TRUE(sample->value("count").isUnset());
    EXPECT_TRUE(sample->value("flag").isUnset());
    // The record holds these three as unset, yet the writer puts the defaults back, so the keys
    // are present in the output.
    Json out = sample->proxyForJson();
    EXPECT_EQ(out["title"], "");
    EXPECT_EQ(out["count"], -1);
    EXPECT_EQ(out["flag"], 0);
}

TEST(Mapping, WriterLeavesOutUnsetValuesWithoutDefault) {
    // note, child and children are absent from the input. The writer omits the first two but gives
    // children as [], since an unset array is written as an empty one.
    auto sample =
        Sample::initWithJson(Json::parse(R"({"title":"T","count":2,"flag":1,"tags":[]})"));
    ASSERT_TRUE(sample);
    Json out = sample->proxyForJson();
    EXPECT_EQ(out, Json::parse(R"({"title":"T","count":2,"flag":1,"tags":[],"children":[]})"));
    // setValue does not check the value against the rule. The mismatch shows when writing, where a
    // text under a number rule gives way to the default, -1.
    sample->setValue("count", Value("not a number"));
    EXPECT_EQ(sample->proxyForJson()["count"], -1);
}

TEST(Mapping, NestedRecordsAreWrittenThroughTheirOwnProxy) {
    auto sample = Sample::initWithJson(kFull);
    Json out = sample->proxyForJson();
    // The output should match the input except for "extra", which no rule covers.
    Json expected = kFull;
    expected.erase("extra");
    EXPECT_EQ(out, expected);
    // Reading the output again gives an equal record, so a full record survives the round trip.
    EXPECT_TRUE(Sample::initWithJson(out)->isEqualToJSONObjectWrapper(sample.get()));
}

TEST(Mapping, EqualityAndDescription) {
    auto a = Sample::initWithJson(kFull);
    // Numbers compare by value, so 3.0 equals the 3 in kFull.
    auto b = Sample::initWithJson(with("count", 3.0));
    EXPECT_TRUE(a->isEqualToJSONObjectWrapper(b.get()));
    EXPECT_FALSE(a->isEqualToJSONObjectWrapper(nullptr));
    EXPECT_FALSE(a->isEqualToJSONObjectWrapper(Sample::initWithJson(with("count", 4)).get()));
    std::string text = a->description();
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(text.rfind("<Sample>", 0), 0u);
    EXPECT_NE(text.find("\rtitle : 'Tea'"), std::string::npos);
    EXPECT_NE(text.find("\rnote : 'n'"), std::string::npos);
}

// A JSON string is held as a text of its own, whether copied from a page or handed over, and
// reads, compares and writes back as the string it was; a text of digits is no number.
TEST(Mapping, TextsAreHeldAsTexts) {
    const Json page = Json::parse(R"({"id":"7c9e6679-7425","tags":["a","b"]})");
    const Value copied(page["id"]);
    const Value moved(Json("7c9e6679-7425"));
    // Both ways of building the value must end in the same form: text() is filled and json() is
    // empty, even though the source was JSON.
    for (const Value* value : {&copied, &moved}) {
        ASSERT_TRUE(value->text());
        EXPECT_EQ(*value->text(), "7c9e6679-7425");
        EXPECT_FALSE(value->json());
        EXPECT_EQ(value->toJson(), Json("7c9e6679-7425"));
        EXPECT_EQ(value->description(), "7c9e6679-7425");
    }
    EXPECT_EQ(page["id"], "7c9e6679-7425") << "a copy leaves the page as it was";
    EXPECT_TRUE(copied == moved);
    // The text "1" and the number 1 stay unequal, as equality does not convert between kinds.
    EXPECT_FALSE(Value(Json("1")) == Value(Json(1)));
    const Value tags(page["tags"]);
    ASSERT_TRUE(tags.array());
    EXPECT_EQ(tags.toJson(), Json::parse(R"(["a","b"])"));
}

TEST(Mapping, ArrayAnswersKeepTheReadableMembers) {
    // The null, the {} without a name and the text "b" are dropped, and the two that remain keep
    // their order. This differs from a record's optional array, which one bad member unsets as a
    // whole.
    Json json = Json::parse(R"([{"name":"a"},null,{},"b",{"name":"c"}])");
    auto children = arrayWithJson<Child>(&json);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->name(), "a");
    EXPECT_EQ(children[1]->name(), "c");
    EXPECT_TRUE(arrayWithJson<Child>(nullptr).empty());
    // Without a record class there is nothing to read the members as, so the answer is empty even
    // for a full list.
    EXPECT_TRUE(arrayWithJson(&json, nullptr).empty());
}

// Each row is read once where it stands; a malformed one is left out with a line that names only
// its place, and the page keeps its other rows and values.
TEST(Mapping, MalformedRowsAreSkippedInPlace) {
    payment::testing::CapturedLog log;
    // The counter is static and outlives a test, so it must start from 0 here.
    CountedRow::reads = 0;
    auto page = Page::initWithJson(Json::parse(R"({"title":"May","total":4,
        "rows":[{"name":"a"},{"name":1},"b",null,{"name":"c"}]})"));
    ASSERT_TRUE(page);
    // Five entries stand in the list but only the three objects reach readJson; "b" and null are
    // turned away before it. A count above three would mean that some row is read twice.
    EXPECT_EQ(CountedRow::reads, 3);
    std::vector<std::string> names;
    for (const auto& row : page->recordArray<CountedRow>("rows")) {
        names.push_back(row->name().value_or("?"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(page->stringValue("title"), "May");
    EXPECT_EQ(page->integerValue("total"), 4);
    // Places count from 0 in the original list, skipped entries included: {"name":1} is entry 1,
    // "b" is 2 and null is 3.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "CountedRow: skipped malformed entry 1 of \"rows\"",
                               "CountedRow: skipped malformed entry 2 of \"rows\"",
                               "CountedRow: skipped malformed entry 3 of \"rows\"",
                           }));

    // A list whose only row is malformed still counts as present, so the page is accepted with no
    // rows.
    auto empty = Page::initWithJson(Json::parse(R"({"title":"June","rows":[{}]})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->recordArray<CountedRow>("rows").empty());
    EXPECT_FALSE(Page::initWithJson(Json::parse(R"({"title":"July","rows":{}})")))
        << "the rows are required";
}

TEST(JsonAccess, TypedReadsSafeSetErrorDataAndColours) {
    Json dict = Json::parse(R"({"n":1,"b":false,"s":"x","a":[],"d":{}})");
    EXPECT_TRUE(numberForKey(dict, "n"));
    // A JSON boolean passes as a number here, in line with the flag rule above.
    EXPECT_TRUE(numberForKey(dict, "b"));
    EXPECT_FALSE(numberForKey(dict, "s"));
    EXPECT_EQ(stringForKey(dict, "s"), "x");
    EXPECT_FALSE(stringForKey(dict, "n"));
    EXPECT_TRUE(arrayForKey(dict, "a"));
    EXPECT_FALSE(dictionaryForKey(dict, "a"));
    // Asking something other than an object for a key gives nothing instead of throwing.
    EXPECT_FALSE(stringForKey(Json::array(), "s"));

    Json target = Json::object();
    // A missing key or a missing value leaves the target untouched; nothing is stored as null.
    klv_safeSetObject(target, std::nullopt, Json(1));
    klv_safeSetObject(target, "k", std::nullopt);
    EXPECT_TRUE(target.empty());
    klv_safeSetObject(target, "k", Json(1));
    EXPECT_EQ(target["k"], 1);

    // The data is found only when userInfo holds JSON text of an object with a "data" member. No
    // entry at all and the array "[1]" both give nothing.
    platform::Error error("JSONRPCServerError", 5);
    EXPECT_FALSE(errorData(error));
    error.userInfo[JSONRPCErrorJSONObjectKey] = "[1]";
    EXPECT_FALSE(errorData(error));
    error.userInfo[JSONRPCErrorJSONObjectKey] = R"({"code":5,"data":{"field":"x"}})";
    EXPECT_EQ(errorData(error), Json::parse(R"({"field":"x"})"));

    // Components from 0 to 255 are divided by 255, so 128 becomes about 0.502, and alpha is set to
    // 1.
    auto color = colorWithRGB(255, 128, 0);
    EXPECT_EQ(color.r, 1.0);
    EXPECT_DOUBLE_EQ(color.g, 128 / 255.0);
    EXPECT_EQ(color.b, 0.0);
    EXPECT_EQ(color.a, 1.0);
}
