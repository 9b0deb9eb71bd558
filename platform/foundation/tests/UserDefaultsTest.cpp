/*
 * Exercises a settings store kept in a JSON file: stored values win over registered defaults,
 * typed lookups convert or fall back, and damaged or unwritable files do not stop the store from
 * answering. Each case works in its own temporary folder, and what reached the disk is checked by
 * opening a second store on the same file or by reading the file itself.
 */
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace platform;
using json = nlohmann::json;

namespace {

// The stream is a temporary, so the file is flushed and closed before the call returns and a store
// can read it at once.
void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts the direct entries only, which is enough to notice a file left over or set aside.
int filesIn(const std::filesystem::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(UserDefaults, RegisteredDefaultsAnswerOnlyWhereNothingIsStored) {
    test::TempDir dir;
    UserDefaults store(dir / "s.json");
    store.setObject("TCP:192.168.1.5", "portName");
    // Registered after the value was stored, and still must not replace it.
    store.registerDefaults({{"portName", ""}, {"emulation", 1}, {"drawer", true}});
    EXPECT_EQ(store.stringForKey("portName"), "TCP:192.168.1.5");
    EXPECT_EQ(store.integerForKey("emulation"), 1);
    EXPECT_TRUE(store.boolForKey("drawer"));
    EXPECT_FALSE(store.objectForKey("missing").has_value());
    EXPECT_EQ(store.integerForKey("missing"), 0);
    EXPECT_FALSE(store.stringForKey("missing").has_value());

    // Removal uncovers the registered empty text, which is an answer, unlike the missing key
    // above.
    store.removeObjectForKey("portName");
    EXPECT_EQ(store.stringForKey("portName"), "");
}

TEST(UserDefaults, TypedLookupsOfOtherTypes) {
    test::TempDir dir;
    UserDefaults store(dir / "s.json");
    store.setObject("abc", "text");
    store.setObject("42", "numericText");
    store.setObject(json::array({1, 2}), "list");
    store.setObject(7, "number");
    store.setObject("YES", "yes");
    // Text without a number reads as 0, while "42" is converted. A list has no integer or string
    // form, so it gives 0 and no value.
    EXPECT_EQ(store.integerForKey("text"), 0);
    EXPECT_EQ(store.integerForKey("numericText"), 42);
    EXPECT_EQ(store.integerForKey("list"), 0);
    EXPECT_FALSE(store.boolForKey("text"));
    EXPECT_TRUE(store.boolForKey("yes"));
    EXPECT_TRUE(store.boolForKey("number"));
    EXPECT_EQ(store.stringForKey("number"), "7");
    EXPECT_FALSE(store.stringForKey("list").has_value());
}

TEST(UserDefaults, SynchronisedValuesReachTheNextReaderButDefaultsDoNot) {
    test::TempDir dir;
    // Neither folder exists yet, so saving has to create both.
    auto file = dir / "deep" / "folder" / "s.json";
    {
        UserDefaults store(file);
        store.registerDefaults({{"emulation", 1}});
        // Differs from the default of 1, so reading 3 later shows that the stored value was saved.
        store.setInteger(3, "emulation");
        store.setBool(false, "drawer");
        store.registerDefaults({{"onlyDefault", "x"}});
        ASSERT_TRUE(store.synchronize());
    }
    UserDefaults again(file);
    EXPECT_EQ(again.integerForKey("emulation"), 3);
    EXPECT_FALSE(again.boolForKey("drawer"));
    EXPECT_FALSE(again.objectForKey("onlyDefault").has_value());
    EXPECT_EQ(filesIn(file.parent_path()), 1) << "no temporary file is left behind";
}

TEST(UserDefaults, TruncatedFileIsMovedAsideAndItsCompleteMembersKept) {
    test::TempDir dir;
    auto file = dir / "s.json";
    // The text breaks off inside the fourth member's name; the three members before it are
    // complete.
    writeText(file,
              R"({"portName": "BT:Printer", "nested": {"a": [1, 2]}, "emulation": 3, "model)");
    UserDefaults store(file);
    store.registerDefaults({{"emulation", 1}, {"modelName", ""}});
    EXPECT_EQ(store.stringForKey("portName"), "BT:Printer");
    EXPECT_EQ(store.objectForKey("nested"), json({{"a", {1, 2}}}));
    EXPECT_EQ(store.integerForKey("emulation"), 3);
    EXPECT_EQ(store.stringForKey("modelName"), "");

    // Nothing has called synchronize, so opening the damaged file is enough to set it aside and
    // write a new one.
    EXPECT_EQ(filesIn(dir.path()), 2) << "the damaged file is kept beside the rewritten one";
    UserDefaults reread(file);
    EXPECT_EQ(reread.stringForKey("portName"), "BT:Printer");
    EXPECT_EQ(reread.integerForKey("emulation"), 3);
}

TEST(UserDefaults, FileThatIsNoObjectLeavesTheDefaults) {
    // The last text starts with a complete object, but what follows it makes the whole file
    // invalid, so its member is not salvaged.
    for (std::string text : {"\x01\x02garbage", "[1, 2, 3]", "", "{\"a\": 1} trailing"}) {
        test::TempDir dir;
        auto file = dir / "s.json";
        writeText(file, text);
        UserDefaults store(file);
        store.registerDefaults({{"allReceiptsSettings", 7}});
        EXPECT_EQ(store.integerForKey("allReceiptsSettings"), 7) << text;
        EXPECT_TRUE(json::parse(readText(file)).is_object()) << text;
    }
}

TEST(UserDefaults, UnwritableLocationFailsSynchroniseWithoutThrowing) {
    test::TempDir dir;
    // A file in the place of a parent folder blocks the path even for root, whom permission bits
    // would not stop.
    writeText(dir / "blocker", "a file where a folder should be");
    UserDefaults store(dir / "blocker" / "s.json");
    store.setObject("x", "k");
    EXPECT_FALSE(store.synchronize());
    // The failed save leaves the value in memory.
    EXPECT_EQ(store.stringForKey("k"), "x");
}
