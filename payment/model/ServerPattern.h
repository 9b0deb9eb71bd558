#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace payment {

// A regular expression the back end sent (card schemes, field accessories, phone rules), in
// ICU syntax. One that does not compile is never made; matching has a step limit, and a match
// that runs past it counts as no match. Neither throws; each failure writes one log line with
// the pattern (never the text it was matched against, which may be a card number), a pattern
// that keeps running out of steps only the first time.
class ServerPattern {
public:
    ~ServerPattern();
    ServerPattern(const ServerPattern&) = delete;
    ServerPattern& operator=(const ServerPattern&) = delete;

    // None when the pattern does not compile.
    static std::shared_ptr<const ServerPattern> compile(const std::string& pattern,
                                                        bool caseInsensitive = false);

    const std::string& pattern() const { return pattern_; }
    // Whether the whole text matches.
    bool matchesWhole(std::string_view text) const;
    // Whether some part of the text matches.
    bool find(std::string_view text) const;
    // The first matching part of the text.
    std::optional<std::string> firstMatch(std::string_view text) const;
    // The number of non-overlapping matches in the text.
    int numberOfMatches(std::string_view text) const;
    // Every match replaced by `replacement` ($1 for groups); the text unchanged on a time-out.
    std::string replaceAll(std::string_view text, std::string_view replacement) const;

    // Matching steps before a match is given up (ICU counts roughly a millisecond a step).
    static constexpr int kTimeLimitSteps = 250;

private:
    struct Impl;
    ServerPattern(std::string pattern, std::unique_ptr<Impl> impl);
    // Whether a step of matching went well; the first time-out is logged.
    bool succeeded(int status) const;

    std::string pattern_;
    std::unique_ptr<Impl> impl_;
    mutable std::atomic<bool> timeOutLogged_{false};
};

} // namespace payment
