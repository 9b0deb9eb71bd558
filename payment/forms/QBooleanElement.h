/*
 * Declares the row element that keeps a title and a boolean, overriding the QElement methods that
 * draw it, react to a tap and exchange its value with a JSON object.
 */
#pragma once

#include "payment/forms/QElement.h"

#include <optional>
#include <string>

namespace payment {

// An on/off row; a tap flips it and runs the controller action. Its value is a boolean.
class QBooleanElement : public QElement {
public:
    QBooleanElement(std::optional<std::string> title, bool value)
        : title_(std::move(title)), value_(value) {}
    std::string className() const override { return "QBooleanElement"; }

    const std::optional<std::string>& title() const { return title_; }
    bool boolValue() const { return value_; }
    // Changes the stored value alone: a cell already on screen keeps its old checkmark until
    // getCellForTableView builds the row again.
    void setBoolValue(bool v) { value_ = v; }

    void fetchValueIntoObject(Json& object) const override;
    void bindToObject(const Json& object) override;
    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;
    void selected(platform::ui::TableView& table, QDialogController* controller,
                  platform::ui::IndexPath path) override;

private:
    std::optional<std::string> title_;
    bool value_;
};

} // namespace payment
