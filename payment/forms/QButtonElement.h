#pragma once

#include "payment/forms/QElement.h"

#include <optional>
#include <string>

namespace payment {

// A row with a centred title; a tap runs the controller action.
class QButtonElement : public QElement {
public:
    QButtonElement() = default;
    explicit QButtonElement(std::optional<std::string> title) : title_(std::move(title)) {}
    std::string className() const override { return "QButtonElement"; }

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> t) { title_ = std::move(t); }

    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;

private:
    std::optional<std::string> title_;
};

} // namespace payment
