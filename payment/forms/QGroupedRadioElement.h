#pragma once

#include "payment/forms/QEntryElement.h"
#include "payment/forms/QRadioItem.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace payment {

class QRootElement;

// A choice among items in titled groups, picked from a list of its own. Its value is the picked
// item's key; with nothing picked it writes nothing.
class QGroupedRadioElement : public QEntryElement {
public:
    using Groups = std::vector<std::vector<QRadioItem>>;
    using Choice = std::pair<size_t, size_t>;

    QGroupedRadioElement(Groups items, std::vector<std::optional<std::string>> groupTitles,
                         std::optional<Choice> selected, std::optional<std::string> title);
    std::string className() const override { return "QGroupedRadioElement"; }

    const Groups& items() const { return items_; }
    const std::vector<std::optional<std::string>>& groupTitles() const { return groupTitles_; }
    const std::optional<Choice>& selected() const { return selected_; }
    // Picks an item; a choice outside the groups picks nothing.
    void setSelected(std::optional<Choice> choice);
    const QRadioItem* selectedItem() const;
    const std::optional<std::string>& controllerName() const { return controllerName_; }
    void setControllerName(std::optional<std::string> n) { controllerName_ = std::move(n); }
    bool grouped() const { return grouped_; }
    void setGrouped(bool g) { grouped_ = g; }

    // The list of choices: one section per group, a tap picks the item.
    std::shared_ptr<QRootElement> choicesRoot();

    void fetchValueIntoObject(Json& object) const override;
    void bindToObject(const Json& object) override;
    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;
    void selected(platform::ui::TableView& table, QDialogController* controller,
                  platform::ui::IndexPath path) override;

private:
    Groups items_;
    std::vector<std::optional<std::string>> groupTitles_;
    std::optional<Choice> selected_;
    std::optional<std::string> controllerName_;
    bool grouped_ = false;
};

} // namespace payment
