#pragma once

#include "payment/forms/QButtonElement.h"
#include "platform/ui/IndexPath.h"

#include <memory>

namespace payment {

class NRVButton;

// A server-described button as a full-width row: tinted title, bold when primary, red-orange
// when destructive. Rows of different looks never share a cell.
class QPECButtonElement : public QButtonElement {
public:
    // The tag of the button inside the row's cell.
    static constexpr int kButtonTag = 512675;

    QPECButtonElement() = default;
    explicit QPECButtonElement(std::optional<std::string> title)
        : QButtonElement(std::move(title)) {}
    std::string className() const override { return "QPECButtonElement"; }

    bool primary() const { return primary_; }
    void setPrimary(bool p) { primary_ = p; }
    bool red() const { return red_; }
    void setRed(bool r) { red_ = r; }
    std::shared_ptr<platform::ui::TableViewCell> cell() const { return cell_.lock(); }

    // 4 red, 1 primary, 2 otherwise.
    int styleNumber() const { return red_ ? 4 : primary_ ? 1 : 2; }
    std::string reuseIdentifier() const override;

    void setEnabled(bool enabled) override;
    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;
    // A tap on the row outside the button only deselects it.
    void selected(platform::ui::TableView& table, QDialogController* controller,
                  platform::ui::IndexPath path) override;
    // The button was pressed: the controller action runs.
    void blockSelected(QDialogController* controller, platform::ui::IndexPath path);

private:
    void style(NRVButton& button) const;

    bool primary_ = false;
    bool red_ = false;
    std::weak_ptr<platform::ui::TableViewCell> cell_;
};

} // namespace payment
