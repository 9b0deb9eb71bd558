/*
 * Compiles patterns with ICU and runs them over UTF-8 text. Compilation yields a shared, constant
 * pattern; matching converts the text to UTF-16, makes a fresh matcher with a step limit, and
 * turns a failure into a plain negative answer. The matchers are local to each call, and the flag
 * for the time-out log is the only state that changes after construction.
 */
#include "payment/model/ServerPattern.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace payment {

struct ServerPattern::Impl {
    std::unique_ptr<icu::RegexPattern> regex;
};

namespace {

icu::UnicodeString utf16(std::string_view text) {
    // The length is passed along, so the view need not end in a zero byte.
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A matcher over `text` with the step limit; none when ICU cannot make one.
std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::RegexPattern& regex,
                                              const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(regex.matcher(text, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // When the limit cannot be set the matcher is dropped, so no match runs without one.
    matcher->setTimeLimit(ServerPattern::kTimeLimitSteps, status);
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

} // namespace

ServerPattern::ServerPattern(std::string pattern, std::unique_ptr<Impl> impl)
    : pattern_(std::move(pattern)), impl_(std::move(impl)) {}

// Defined here because deleting the Impl needs its complete type, which the header does not have.
ServerPattern::~ServerPattern() = default;

bool ServerPattern::succeeded(int status) const {
    // The status test comes first, so only a time-out touches the flag. The exchange sets it and
    // returns the old value in one step, so one thread alone writes the line.
    if (status == U_REGEX_TIME_OUT && !timeOutLogged_.exchange(true)) {
        platform::log("server pattern took too long and counts as no match: " +
                      platform::escapedForConsole(pattern_));
    }
    return U_SUCCESS(static_cast<UErrorCode>(status));
}

std::shared_ptr<const ServerPattern> ServerPattern::compile(const std::string& pattern,
                                                            bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    auto impl = std::make_unique<Impl>();
    impl->regex.reset(icu::RegexPattern::compile(
        utf16(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, where, status));
    if (U_FAILURE(status) || !impl->regex) {
        platform::log("server pattern does not compile and never matches: " +
                      platform::escapedForConsole(pattern));
        return nullptr;
    }
    // The constructor is private and out of reach of make_shared, hence the plain new.
    return std::shared_ptr<const ServerPattern>(new ServerPattern(pattern, std::move(impl)));
}

bool ServerPattern::matchesWhole(std::string_view text) const {
    // The matcher refers to this string without copying it, so it must be a named local that
    // outlives the matcher.
    icu::UnicodeString subject = utf16(text);
    auto matcher = matcherFor(*impl_->regex, subject);
    if (!matcher) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    bool matched = matcher->matches(status);
    // succeeded() goes first: with the operands swapped, a time-out that reports no match would
    // not be logged.
    return succeeded(status) && matched;
}

bool ServerPattern::find(std::string_view text) const {
    return firstMatch(text).has_value();
}

std::optional<std::string> ServerPattern::firstMatch(std::string_view text) const {
    icu::UnicodeString subject = utf16(text);
    auto matcher = matcherFor(*impl_->regex, subject);
    if (!matcher) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Searches from the start of the text; firstMatch returns the matched part, so find() needs
    // only to ask whether there is one.
    bool found = matcher->find(0, status);
    if (!succeeded(status) || !found) {
        return std::nullopt;
    }
    icu::UnicodeString match = matcher->group(status);
    return U_SUCCESS(status) ? std::optional<std::string>(utf8(match)) : std::nullopt;
}

int ServerPattern::numberOfMatches(std::string_view text) const {
    icu::UnicodeString subject = utf16(text);
    auto matcher = matcherFor(*impl_->regex, subject);
    if (!matcher) {
        return 0;
    }
    int count = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Each call goes on after the previous match: the pattern "ab" counts 2 in "abcab".
    while (matcher->find(status) && U_SUCCESS(status)) {
        ++count;
    }
    // A search cut short gives 0 and not the matches counted so far.
    return succeeded(status) ? count : 0;
}

std::string ServerPattern::replaceAll(std::string_view text, std::string_view replacement) const {
    icu::UnicodeString subject = utf16(text);
    auto matcher = matcherFor(*impl_->regex, subject);
    if (!matcher) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    // With the pattern (a)(b) and the replacement $2$1, "ab" becomes "ba".
    icu::UnicodeString replaced = matcher->replaceAll(utf16(replacement), status);
    // Any failed status, not just a time-out, gives back the original text, so no half-replaced
    // result gets out.
    return succeeded(status) ? utf8(replaced) : std::string(text);
}

} // namespace payment
