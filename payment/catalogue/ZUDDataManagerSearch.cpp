/*
 * Turns typed text into a product search that fetches off the main queue and reports back on it. A
 * request stores the trimmed text, takes a new number from searchGeneration_ and may wait out a
 * delay; the search queue then fetches matching object ids with a context of its own. Just the ids
 * cross back, and deliverSearch loads the products through context_ in sorted order. The stages
 * compare their number with the current one, so a newer search or cancelSearch ends an older one
 * without calling its completion.
 */
#include "payment/catalogue/ZUDDataManager.h"

#include "payment/catalogue/ZUDSearchState.h"
#include "platform/dispatch/MainQueue.h"

#include <unicode/unistr.h>

#include <set>

namespace payment::catalogue {

namespace {

constexpr const char* kSearchQueueLabel = "de.brellis.cashier.productsearch";
constexpr const char* kWhitespace = " \t\n\r\v\f";

// Finding a first character to keep guarantees that the search for the last one succeeds too, so
// the length cannot wrap. For " ab " the positions are 1 and 2, giving length 2.
std::string trimmed(const std::string& text, const char* characters) {
    size_t start = text.find_first_not_of(characters);
    if (start == std::string::npos) {
        return "";
    }
    return text.substr(start, text.find_last_not_of(characters) - start + 1);
}

} // namespace

PredicatePtr ZUDDataManager::predicateForProductContainingString(const std::string& word) {
    if (word.empty()) {
        return nullptr;
    }
    return where::anyOf({where::containsIgnoringCaseAndDiacritics("title", word),
                         where::containsIgnoringCaseAndDiacritics("subtitle", word)});
}

// Every distinct word must occur in the title or the subtitle, in any order. The set drops
// repeats: "red  wine red" gives "red" and "wine", so two parts are joined. Blank text gives
// nullptr.
PredicatePtr ZUDDataManager::compoundPredicateForProductContainingString(const std::string& text) {
    std::string rest = trimmed(text, kWhitespace);
    if (rest.empty()) {
        return nullptr;
    }
    std::set<std::string> words;
    for (size_t start = 0; start < rest.size();) {
        size_t end = rest.find_first_of(kWhitespace, start);
        end = end == std::string::npos ? rest.size() : end;
        // Two separators in a row make end equal start; skipping that case keeps empty words,
        // whose predicate would be null, out of the set.
        if (end > start) {
            words.insert(rest.substr(start, end - start));
        }
        start = end + 1;
    }
    if (words.size() == 1) {
        return predicateForProductContainingString(*words.begin());
    }
    std::vector<PredicatePtr> parts;
    for (const std::string& word : words) {
        parts.push_back(predicateForProductContainingString(word));
    }
    return where::allOf(std::move(parts));
}

bool ZUDDataManager::searchProductsWithSearchString(const std::optional<std::string>& text,
                                                    bool startingDelayed, Completion completion) {
    return searchProductsWithSearchString(text, startingDelayed, nullptr, std::move(completion));
}

// False means that nothing was started and completion will not be called. True means the request
// was accepted, though a search overtaken later also ends without a call. Asking for the
// coordinator here opens the store on demand, which startSearch relies on.
bool ZUDDataManager::searchProductsWithSearchString(const std::optional<std::string>& text,
                                                    bool startingDelayed, PredicatePtr filter,
                                                    Completion completion) {
    if (!completion || !text || !persistentStoreCoordinator()) {
        return false;
    }
    std::string searched = trimmed(*text, " \t");
    // Blank text ends the running search. The completion still gets its nullopt through the main
    // queue, not from inside this call.
    if (searched.empty()) {
        cancelSearch();
        platform::mainQueue().async(
            [completion = std::move(completion)] { completion(std::nullopt); });
        return true;
    }
    // The text stays recorded after its results are delivered, so repeating it starts nothing
    // until another text is searched or cancelSearch clears it.
    if (currentSearchString_ == searched) {
        return false;
    }
    // The length counts UTF-16 units, not UTF-8 bytes, so "käse" is 4 and not 5. With a delayed
    // start, 1 or 2 units wait the long delay, 3 or 4 the short one, and 5 or more start at once.
    int32_t length = icu::UnicodeString::fromUTF8(searched).length();
    double delay = 0;
    if (startingDelayed && length < 5) {
        delay = length <= 2 ? longSearchDelay() : shortSearchDelay();
    }
    currentSearchString_ = searched;
    uint64_t generation = ++searchGeneration_->value;
    if (!searchQueue_) {
        searchQueue_ = std::make_unique<platform::SerialQueue>(kSearchQueueLabel);
    }
    if (delay <= 0) {
        startSearch(generation, std::move(searched), std::move(filter), std::move(completion));
        return true;
    }
    // The delay runs on the main queue's clock; the search itself on the search queue.
    platform::mainQueue().after(platform::seconds(delay),
                                [weak = weak_from_this(), generation, searched, filter,
                                 completion = std::move(completion)] {
                                    if (auto self = weak.lock()) {
                                        self->startSearch(generation, searched, filter, completion);
                                    }
                                });
    return true;
}

void ZUDDataManager::startSearch(uint64_t generation, std::string text, PredicatePtr filter,
                                 Completion completion) {
    if (searchGeneration_->value.load() != generation || !coordinator_ || !searchQueue_) {
        return;
    }
    // The lambda shares ownership of the generation counter and the coordinator, so it can run
    // even if the manager goes away meanwhile. The manager itself is held weakly and is locked
    // again on the main queue.
    searchQueue_->async([current = searchGeneration_, generation, coordinator = coordinator_,
                         text = std::move(text), filter = std::move(filter),
                         completion = std::move(completion), weak = weak_from_this()] {
        if (current->value.load() != generation) {
            return;
        }
        ManagedObjectContext context(coordinator);
        PredicatePtr words = compoundPredicateForProductContainingString(text);
        // No sort order is asked for here, because deliverSearch fetches the same objects again
        // and sorts them then.
        FetchRequest request{
            ZUDProduct::kEntityName, filter ? where::allOf({words, filter}) : words, {}, 0};
        platform::Result<std::vector<ObjectId>> ids = context.fetchObjectIDs(request);
        if (current->value.load() != generation) {
            return;
        }
        std::optional<std::vector<ObjectId>> found;
        // No match and a failed fetch both leave found empty, so the completion sees nullopt for
        // either.
        if (ids && !ids->empty()) {
            found = std::move(*ids);
        }
        platform::mainQueue().async([weak, generation, found = std::move(found), completion] {
            if (auto self = weak.lock()) {
                self->deliverSearch(generation, found, completion);
            }
        });
    });
}

void ZUDDataManager::deliverSearch(uint64_t generation, std::optional<std::vector<ObjectId>> ids,
                                   Completion completion) {
    if (searchGeneration_->value.load() != generation) {
        return;
    }
    std::optional<std::vector<std::shared_ptr<ZUDProduct>>> products;
    if (ids && context_) {
        FetchRequest request{
            ZUDProduct::kEntityName,
            where::isAmong(*ids),
            {{"title", true, TextComparison::Plain}, {"subtitle", true, TextComparison::Plain}},
            ids->size()};
        platform::Result<ManagedObjectContext::Objects> found =
            context_->executeFetchRequest(request);
        if (found && !found->empty()) {
            products.emplace();
            for (const auto& object : *found) {
                if (auto product = std::dynamic_pointer_cast<ZUDProduct>(object)) {
                    products->push_back(product);
                }
            }
        }
    }
    // Checked again because the search may have been replaced or cancelled while the products were
    // being fetched.
    if (searchGeneration_->value.load() == generation) {
        completion(std::move(products));
    }
}

// Raising the generation is what stops delayed, queued and running searches; clearing the text
// lets the same words be searched again.
void ZUDDataManager::cancelSearch() {
    currentSearchString_.reset();
    ++searchGeneration_->value;
}

// Compares with the trimmed text exactly, so " tea" does not match a search recorded as "tea".
bool ZUDDataManager::isStillRelevantSearchString(const std::optional<std::string>& text) const {
    return text && currentSearchString_ && *text == *currentSearchString_;
}

} // namespace payment::catalogue
