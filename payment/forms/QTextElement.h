/*
 * Pairs a text, set at construction and without a setter, with the table row that draws it; an
 * absent text is kept apart from an empty one until drawing.
 */
#pragma once

#include "payment/forms/QElement.h"

#include <optional>
#include <string>

namespace payment {

// A row that only shows a text.
class QTextElement : public QElement {
public:
    explicit QTextElement(std::optional<std::string> text) : text_(std::move(text)) {}
    std::string className() const override { return "QTextElement"; }
    const std::optional<std::string>& text() const { return text_; }

    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;

private:
    std::optional<std::string> text_;
};

} // namespace payment
