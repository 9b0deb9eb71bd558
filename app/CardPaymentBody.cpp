#include "app/CardPaymentBody.h"

#include <algorithm>
#include <cctype>

namespace {

// Fifteen digits of cents stay exact in every decimal the payment package computes with.
constexpr size_t kLongestAmount = 15;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<payment::Decimal> totalFromCents(std::string_view amountText) {
    if (amountText.empty() || amountText.size() > kLongestAmount ||
        !std::all_of(amountText.begin(), amountText.end(), isDigit)) {
        return std::nullopt;
    }
    auto cents = payment::Decimal::parse(amountText);
    return cents ? cents->multipliedByPowerOf10(-2) : std::nullopt;
}

std::string cardPaymentRefusalForCashier(const platform::Error& refusal) {
    switch (refusal.code) {
    case 3:
    case 4:
    case 5: {
        std::string sentence = refusal.description + ".";
        sentence.front() = char(std::toupper(static_cast<unsigned char>(sentence.front())));
        return sentence;
    }
    default:
        break;
    }
    return "The till page sent an amount or sale reference the till cannot read.";
}

platform::Result<CardPaymentBody> parseCardPaymentBody(std::string_view body) {
    auto dash = body.find('-');
    if (dash == std::string_view::npos) {
        return platform::Error("CardPaymentBody", 1,
                               "no \"-\" between the amount and the reference");
    }
    auto total = totalFromCents(body.substr(0, dash));
    if (!total) {
        return platform::Error("CardPaymentBody", 2, "the amount is not a whole number of cents");
    }
    if (total->isZero()) {
        return platform::Error("CardPaymentBody", 3, "the amount is zero");
    }
    // The reference is all the page gets back with the result: without one a paid sale could
    // not be told from any other.
    if (dash + 1 == body.size()) {
        return platform::Error("CardPaymentBody", 6, "the sale reference is empty");
    }
    return CardPaymentBody{std::string(body.substr(0, dash)), std::string(body.substr(dash + 1))};
}
