#pragma once

#include "payment/forms/KLVEntryElementValidation.h"
#include "payment/forms/QElement.h"
#include "payment/forms/QEntryElementDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// A titled row with one line of text the merchant types, checked as it is typed and when left.
class QEntryElement : public QElement, public KLVEntryElementValidation {
public:
    QEntryElement() = default;
    QEntryElement(std::optional<std::string> title, std::optional<std::string> value,
                  std::optional<std::string> placeholder);

    std::string className() const override { return "QEntryElement"; }

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
    const std::optional<std::string>& textValue() const { return text_; }
    void setTextValue(std::optional<std::string> t) { text_ = std::move(t); }
    // Overwrites the text with zeros before forgetting it (card data must leave no copy).
    void wipeTextValue();
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> p) { placeholder_ = std::move(p); }
    bool secureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s) { secure_ = s; }
    int64_t keyboardType() const { return keyboardType_; }
    void setKeyboardType(int64_t v) { keyboardType_ = v; }
    int64_t autocorrectionType() const { return autocorrectionType_; }
    void setAutocorrectionType(int64_t v) { autocorrectionType_ = v; }
    int64_t autocapitalizationType() const { return autocapitalizationType_; }
    void setAutocapitalizationType(int64_t v) { autocapitalizationType_ = v; }
    std::shared_ptr<QEntryElementDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QEntryElementDelegate> d) { delegate_ = std::move(d); }

    bool isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const override;

    // The text, or its SHA-256 digest for hashed fields; no text removes the key.
    void fetchValueIntoObject(Json& object) const override;
    void bindToObject(const Json& object) override;
    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;
    // A tap on the row starts typing in it.
    void selected(platform::ui::TableView& table, QDialogController* controller,
                  platform::ui::IndexPath path) override;

protected:
    // Removes the key, or stores the value under it.
    void storeValue(Json& object, const std::optional<std::string>& value) const;

private:
    // Step 5 of the check: the text repeats what the named element of the form delivers.
    bool matchesFieldToMatch(const std::string& text) const;

    std::optional<std::string> title_;
    std::optional<std::string> text_;
    std::optional<std::string> placeholder_;
    bool secure_ = false;
    int64_t keyboardType_ = 0;
    int64_t autocorrectionType_ = 0;
    int64_t autocapitalizationType_ = 0;
    std::weak_ptr<QEntryElementDelegate> delegate_;
};

} // namespace payment
