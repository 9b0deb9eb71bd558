#pragma once

#include <functional>
#include <string>

// The one outcome of a printer job: whether it went through, and a title and message fit to show
// the merchant.
using SendCompletion =
    std::function<void(bool success, const std::string& title, const std::string& message)>;

struct SendOutcome {
    bool success = false;
    std::string title;
    std::string message;

    static SendOutcome failure(std::string title, std::string message = "") {
        return {false, std::move(title), std::move(message)};
    }
    static SendOutcome printerError(std::string message) {
        return failure("Printer Error", std::move(message));
    }
};
