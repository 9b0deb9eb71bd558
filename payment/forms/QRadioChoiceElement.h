#pragma once

#include "payment/forms/QElement.h"

#include <functional>
#include <string>

namespace payment {

// One row of a list of choices: its title, a check mark when picked; a tap picks it and closes
// the list.
class QRadioChoiceElement : public QElement {
public:
    QRadioChoiceElement(std::string title, bool checked, std::function<void()> onPick)
        : title_(std::move(title)), checked_(checked), onPick_(std::move(onPick)) {}
    std::string className() const override { return "QRadioChoiceElement"; }
    const std::string& title() const { return title_; }
    bool checked() const { return checked_; }

    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;
    void selected(platform::ui::TableView& table, QDialogController* controller,
                  platform::ui::IndexPath path) override;

private:
    std::string title_;
    bool checked_;
    std::function<void()> onPick_;
};

} // namespace payment
