#pragma once

#include <functional>
#include <memory>
#include <string>

// Payment results on their way to the till page. A result stays until the page has run its
// call-back without an error, so a page that went away while a payment ran (its process ended,
// it was loading again) gets the result once it is shown again. Lives on the main thread.
class PagePaymentResults {
public:
    // Hands one result to the page; `taken` is told whether the page ran the call-back.
    using Deliver =
        std::function<void(const std::string& reference, std::function<void(bool)> taken)>;

    explicit PagePaymentResults(Deliver deliver);

    // Keeps the result and hands it over now when the page is there; `taken` runs once a page
    // has run the call-back.
    void add(const std::string& reference, std::function<void()> taken = {});
    // A page has finished loading: everything kept goes to it.
    void pageShown();
    // The page is going or gone: results wait for the next one.
    void pageGone();
    size_t kept() const;

private:
    struct State;

    std::shared_ptr<State> state_;
};
