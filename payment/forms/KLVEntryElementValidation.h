#pragma once

#include "payment/model/ServerPattern.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The checks a text entry carries from its field's validation record: patterns while typing and
// when done, a field it must repeat, the Luhn check, optional and server-rejected flags, the
// message shown when it fails, and whether its value is sent as a digest.
class KLVEntryElementValidation {
public:
    virtual ~KLVEntryElementValidation() = default;

    const std::optional<std::string>& regexStringDuringInput() const { return duringString_; }
    void setRegexStringDuringInput(const std::optional<std::string>& pattern);
    const std::shared_ptr<const ServerPattern>& regexDuringInput() const { return during_; }
    const std::optional<std::string>& regexStringAfterInput() const { return afterString_; }
    void setRegexStringAfterInput(const std::optional<std::string>& pattern);
    const std::shared_ptr<const ServerPattern>& regexAfterInput() const { return after_; }

    const std::optional<std::string>& fieldToMatch() const { return fieldToMatch_; }
    void setFieldToMatch(std::optional<std::string> key) { fieldToMatch_ = std::move(key); }
    bool shouldPassLuhnCheck() const { return luhn_; }
    void setShouldPassLuhnCheck(bool v) { luhn_ = v; }
    bool isOptional() const { return optional_; }
    void setIsOptional(bool v) { optional_ = v; }
    bool enforceInvalidInput() const { return enforceInvalid_; }
    void setEnforceInvalidInput(bool v) { enforceInvalid_ = v; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<std::string> m) { errorMessage_ = std::move(m); }
    bool hashTextValue() const { return hashTextValue_; }
    void setHashTextValue(bool v) { hashTextValue_ = v; }

    // The whole-form check: after entry, optional fields excused.
    bool isValidInput() const { return isValidInputDuringEntry(false, false); }
    virtual bool isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const = 0;

    // Digits in groups separated by spaces only: any other character fails the check, where
    // counting it as 0 would let "abc" pass and let dashes shift the digits' positions.
    static bool stringPassesLuhnCheck(const std::string& text);
    // Exactly one match of the pattern in the whole text; no pattern passes.
    static bool matchesOnce(const std::shared_ptr<const ServerPattern>& pattern,
                            const std::string& text);

private:
    std::optional<std::string> duringString_;
    std::shared_ptr<const ServerPattern> during_;
    std::optional<std::string> afterString_;
    std::shared_ptr<const ServerPattern> after_;
    std::optional<std::string> fieldToMatch_;
    bool luhn_ = false;
    bool optional_ = false;
    bool enforceInvalid_ = false;
    std::optional<std::string> errorMessage_;
    bool hashTextValue_ = false;
};

} // namespace payment
