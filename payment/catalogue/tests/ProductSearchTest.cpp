/*
 * Checks product text search against a store of seven saved products, with time moved by hand
 * through the fixture's loop. SetUp fills the store, search() starts a query and files its answer
 * under the text as typed, and waitFor() runs the loop until that entry exists. The map tells
 * three outcomes apart: no entry (not answered), an entry holding nil (no products) and an entry
 * holding titles. A second answer to the same text fails the test.
 */
#include "payment/catalogue/tests/CatalogueStoreFixture.h"

#include <atomic>
#include <map>
#include <thread>

namespace payment::catalogue::test {
namespace {

using Answer = std::optional<std::vector<std::string>>;

class ProductSearchTest : public CatalogueStoreFixture {
protected:
    void SetUp() override {
        CatalogueStoreFixture::SetUp();
        // "Tea/red" is inserted before "Tea/green", so a result that lists green first must have
        // been sorted and can't just follow insertion order.
        for (auto [title, subtitle] :
             std::vector<std::pair<const char*, const char*>>{{"Red Apple Tea", ""},
                                                              {"Tea", "red"},
                                                              {"Red", ""},
                                                              {"Café", "hot"},
                                                              {"cafe au lait", ""},
                                                              {"abc", ""},
                                                              {"Tea", "green"}}) {
            auto product = ZUDProduct::productInContext(context().get(), title, std::nullopt);
            product->setSubtitle(subtitle);
        }
        ASSERT_TRUE(context()->save());
    }

    // Starts a search whose answer is kept under its text; "nil" stands for no products.
    bool search(const std::string& text, bool delayed = false, PredicatePtr filter = nullptr) {
        // The result tells whether the manager took the search on. The block keeps its own copy of
        // the text because it may run after this call has returned.
        return manager->searchProductsWithSearchString(
            text, delayed, std::move(filter),
            [this, text](std::optional<std::vector<std::shared_ptr<ZUDProduct>>> found) {
                EXPECT_FALSE(answers.count(text)) << "answered twice: " << text;
                Answer titles;
                if (found) {
                    titles.emplace();
                    for (const auto& product : *found) {
                        // A product becomes "title/subtitle" with a missing value left empty, so
                        // "abc" without a subtitle reads "abc/".
                        titles->push_back(product->title().value_or("") + "/" +
                                          product->subtitle().value_or(""));
                    }
                }
                answers[text] = titles;
            });
    }
    bool waitFor(const std::string& text) {
        // count() is used because answers[text] would insert an entry and so look like an answer
        // itself.
        return loop.runUntil([&] { return answers.count(text) > 0; });
    }

    std::map<std::string, Answer> answers;
};

TEST_F(ProductSearchTest, OnlyTheLastOfQuicklyTypedTextsAnswersAfterItsDelay) {
    EXPECT_TRUE(search("a", true));
    EXPECT_TRUE(search("ab", true));
    EXPECT_TRUE(search("abc", true));
    // The loop's time stands still between the three calls, so all delays start together: nothing
    // may answer at 199 ms, and "abc" answers at 200 ms. The extra second further down gives "a"
    // and "ab" time to show up if they had not been dropped.
    loop.advance(platform::milliseconds(199));
    EXPECT_TRUE(answers.empty());
    loop.advance(platform::milliseconds(1));
    ASSERT_TRUE(waitFor("abc"));
    EXPECT_EQ(answers["abc"], (Answer{{"abc/"}}));
    loop.advance(platform::seconds(1));
    loop.runPending();
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(ProductSearchTest, FiveCharactersAreSearchedAtOnceOnTheSearchThread) {
    // Starts as true so that a filter that is never called fails the last check; atomic because
    // the filter writes it on another thread.
    std::atomic<bool> onMainThread{true};
    auto mainThread = std::this_thread::get_id();
    PredicatePtr filter = where::matching([&](const ManagedObject&) {
        onMainThread = std::this_thread::get_id() == mainThread;
        return true;
    });
    EXPECT_TRUE(search("apple", true, filter));
    ASSERT_TRUE(waitFor("apple"));
    EXPECT_EQ(answers["apple"], (Answer{{"Red Apple Tea/"}}));
    EXPECT_FALSE(onMainThread);
}

TEST_F(ProductSearchTest, WordsMustAllOccurInTitleOrSubtitleAndResultsAreSorted) {
    EXPECT_TRUE(search("red tea"));
    ASSERT_TRUE(waitFor("red tea"));
    // "Tea/red" matches with one word from each field, while "Red/" is left out because it lacks
    // "tea".
    EXPECT_EQ(answers["red tea"], (Answer{{"Red Apple Tea/", "Tea/red"}}));
    EXPECT_TRUE(search("tea"));
    ASSERT_TRUE(waitFor("tea"));
    EXPECT_EQ(answers["tea"], (Answer{{"Red Apple Tea/", "Tea/green", "Tea/red"}}));
}

TEST_F(ProductSearchTest, CaseAndDiacriticsAreIgnored) {
    EXPECT_TRUE(search("cafe"));
    ASSERT_TRUE(waitFor("cafe"));
    EXPECT_EQ(answers["cafe"], (Answer{{"Café/hot", "cafe au lait/"}}));
    EXPECT_TRUE(search("CAFÉ AU"));
    ASSERT_TRUE(waitFor("CAFÉ AU"));
    EXPECT_EQ(answers["CAFÉ AU"], (Answer{{"cafe au lait/"}}));
}

TEST_F(ProductSearchTest, NoMatchAndAnEmptyTextAnswerNil) {
    EXPECT_TRUE(search("zebra"));
    ASSERT_TRUE(waitFor("zebra"));
    EXPECT_EQ(answers["zebra"], Answer());
    EXPECT_TRUE(search("ab", true));
    // A blank text is answered with nil and also replaces the waiting "ab", which stays silent
    // even after its delay has passed.
    EXPECT_TRUE(search(" \t "));
    ASSERT_TRUE(waitFor(" \t "));
    EXPECT_EQ(answers[" \t "], Answer());
    loop.advance(platform::seconds(1));
    loop.runPending();
    EXPECT_FALSE(answers.count("ab"));
}

TEST_F(ProductSearchTest, TheSameTrimmedTextIsNotSearchedTwiceUntilItChangesOrIsCancelled) {
    // The manager compares trimmed texts, but the answers keep the untrimmed key. So "tea" is
    // refused both while "  tea  " is running and after it has been answered, and is accepted only
    // once cancelSearch() has forgotten the text.
    EXPECT_TRUE(search("  tea  "));
    EXPECT_FALSE(search("tea"));
    ASSERT_TRUE(waitFor("  tea  "));
    EXPECT_FALSE(search("tea"));
    EXPECT_TRUE(manager->isStillRelevantSearchString("tea"));
    manager->cancelSearch();
    EXPECT_FALSE(manager->isStillRelevantSearchString("tea"));
    EXPECT_TRUE(search("tea"));
    ASSERT_TRUE(waitFor("tea"));
}

TEST_F(ProductSearchTest, ACancelledSearchNeverAnswers) {
    EXPECT_TRUE(search("tea", true));
    manager->cancelSearch();
    loop.advance(platform::seconds(1));
    // A later search that does answer proves the loop has run, so the absence of "tea" is not just
    // a matter of nothing having been processed.
    EXPECT_TRUE(search("abc"));
    ASSERT_TRUE(waitFor("abc"));
    EXPECT_FALSE(answers.count("tea"));
}

TEST_F(ProductSearchTest, NothingHappensWithoutABlockOrAText) {
    EXPECT_FALSE(manager->searchProductsWithSearchString("tea", false, nullptr));
    EXPECT_FALSE(
        manager->searchProductsWithSearchString(std::nullopt, false, [](auto) { FAIL(); }));
    EXPECT_EQ(ZUDDataManager::compoundPredicateForProductContainingString(" \n "), nullptr);
}

} // namespace
} // namespace payment::catalogue::test
