/*
 * Builds filters over managed objects. The builders in `where` pair a test on an object's current
 * values with the stored conditions a fetch may use to narrow its candidates; the test alone
 * decides what is accepted. Apart from the regular expression, which has a class of its own to
 * keep its compiled pattern, they all end in make, the text ones by way of onText. A builder that
 * cannot promise a condition for every object it accepts gives none, because a condition that is
 * too strict would hide matches from the fetch.
 */
#include "payment/catalogue/Predicate.h"

#include "payment/catalogue/ManagedObject.h"
#include "payment/catalogue/ManagedObjectContext.h"
#include "payment/catalogue/TextFolding.h"

#include <unicode/regex.h>

#include <algorithm>
#include <set>

namespace payment::catalogue {

namespace {

// Holds the two halves of a predicate. Nothing here checks that they agree: whoever calls make
// must pass only conditions that every object accepted by the test meets.
class Test final : public Predicate {
public:
    Test(std::function<bool(const ManagedObject&)> test, std::vector<StoredCondition> conditions)
        : test_(std::move(test)), conditions_(std::move(conditions)) {}
    bool evaluate(const ManagedObject& object) const override { return test_(object); }
    std::vector<StoredCondition> storedConditions() const override { return conditions_; }

private:
    std::function<bool(const ManagedObject&)> test_;
    std::vector<StoredCondition> conditions_;
};

PredicatePtr make(std::function<bool(const ManagedObject&)> test,
                  std::vector<StoredCondition> conditions = {}) {
    return std::make_shared<Test>(std::move(test), std::move(conditions));
}

// A text attribute tested by `test`; nil never matches.
PredicatePtr onText(const std::string& key, std::function<bool(const std::string&)> test) {
    // Key and test are captured by value, since the predicate outlives this call. As nil fails the
    // test, the negation of a text predicate accepts objects without that text.
    return make([key, test = std::move(test)](const ManagedObject& object) {
        std::optional<std::string> text = object.stringValue(key);
        return text && test(*text);
    });
}

// Compiles the pattern once and makes a new matcher for each evaluation, so evaluate changes no
// state of the predicate.
class RegexMatch final : public Predicate {
public:
    RegexMatch(std::string key, const std::string& pattern) : key_(std::move(key)) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError error;
        pattern_.reset(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, error, status));
        // A pattern that does not compile is not reported: pattern_ stays null and evaluate then
        // rejects every object.
        if (U_FAILURE(status)) {
            pattern_.reset();
        }
    }
    bool evaluate(const ManagedObject& object) const override {
        std::optional<std::string> text = object.stringValue(key_);
        if (!text || !pattern_) {
            return false;
        }
        UErrorCode status = U_ZERO_ERROR;
        // The matcher refers to this string without copying it, so the string must stay alive
        // until the match is done.
        icu::UnicodeString subject = icu::UnicodeString::fromUTF8(*text);
        std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(subject, status));
        // The status is tested again after matches, because a match can also fail midway; that
        // counts as no match.
        return U_SUCCESS(status) && matcher && matcher->matches(status) && U_SUCCESS(status);
    }

private:
    std::string key_;
    std::unique_ptr<icu::RegexPattern> pattern_;
};

} // namespace

namespace where {

PredicatePtr equals(const std::string& key, AttributeValue value) {
    std::vector<StoredCondition> conditions;
    // A nil value adds no condition, so only the comparison below finds the objects where the key
    // is unset.
    if (!isNil(value)) {
        conditions.push_back({key, value});
    }
    return make([key, value = std::move(value)](
                    const ManagedObject& object) { return object.valueForKey(key) == value; },
                std::move(conditions));
}

PredicatePtr relatesTo(const std::string& key, std::optional<ObjectId> target) {
    std::vector<StoredCondition> conditions;
    // Only a permanent target becomes a condition for the store; an unset or temporary one is left
    // to the comparison alone.
    if (target && !target->temporary) {
        conditions.push_back({key, target});
    }
    return make(
        [key, target](const ManagedObject& object) { return object.toOneId(key) == target; },
        std::move(conditions));
}

// No stored condition is given: it would ask for the exact text and miss values that differ only
// in case.
PredicatePtr equalsIgnoringCase(const std::string& key, const std::string& text) {
    return onText(key, [text](const std::string& value) {
        return TextFolding::equalsIgnoringCase(value, text);
    });
}

PredicatePtr beginsWithIgnoringCase(const std::string& key, const std::string& prefix) {
    return onText(key, [prefix](const std::string& value) {
        return TextFolding::beginsWithIgnoringCase(value, prefix);
    });
}

PredicatePtr matchesRegex(const std::string& key, const std::string& pattern) {
    return std::make_shared<RegexMatch>(key, pattern);
}

PredicatePtr containsIgnoringCaseAndDiacritics(const std::string& key, const std::string& word) {
    // The word is folded once here, each object's text at every evaluation. A word that folds to
    // nothing is found in every text that is not nil.
    std::u16string folded = TextFolding::foldedCaseAndDiacritics(word);
    return onText(key, [folded](const std::string& value) {
        return TextFolding::foldedCaseAndDiacritics(value).find(folded) != std::u16string::npos;
    });
}

PredicatePtr isAmong(std::vector<ObjectId> ids) {
    std::set<ObjectId> among(ids.begin(), ids.end());
    return make([among = std::move(among)](const ManagedObject& object) {
        return among.count(object.objectID()) > 0;
    });
}

// Sub-entities are known through the context's model; an object without a context matches by its
// exact entity name only.
PredicatePtr isKindOfEntity(const std::string& entity) {
    return make([entity](const ManagedObject& object) {
        const ManagedObjectContext* context = object.managedObjectContext();
        return context ? context->model().isKindOf(object.entity().name, entity)
                       : object.entity().name == entity;
    });
}

PredicatePtr allOf(std::vector<PredicatePtr> parts) {
    std::vector<StoredCondition> conditions;
    // An accepted object passes every part, so the conditions of all parts hold together. They are
    // gathered before parts is moved into the test.
    for (const PredicatePtr& part : parts) {
        if (part) {
            std::vector<StoredCondition> own = part->storedConditions();
            conditions.insert(conditions.end(), own.begin(), own.end());
        }
    }
    return make(
        [parts = std::move(parts)](const ManagedObject& object) {
            // Null parts are skipped, and a list with no parts accepts every object.
            return std::all_of(parts.begin(), parts.end(),
                               [&](const PredicatePtr& p) { return !p || p->evaluate(object); });
        },
        std::move(conditions));
}

// Null parts never match, and an empty list accepts nothing. The parts' conditions are not passed
// on: with "identifier 5 or identifier 7", neither condition holds for every accepted object.
PredicatePtr anyOf(std::vector<PredicatePtr> parts) {
    return make([parts = std::move(parts)](const ManagedObject& object) {
        return std::any_of(parts.begin(), parts.end(),
                           [&](const PredicatePtr& p) { return p && p->evaluate(object); });
    });
}

// A null part gives a predicate that accepts everything. The part's own conditions describe
// objects that are rejected here, so none are passed on.
PredicatePtr negation(PredicatePtr part) {
    return make([part = std::move(part)](const ManagedObject& object) {
        return !part || !part->evaluate(object);
    });
}

PredicatePtr matching(std::function<bool(const ManagedObject&)> test) {
    return make(std::move(test));
}

} // namespace where

} // namespace payment::catalogue
