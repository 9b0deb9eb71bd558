#include "payment/forms/QGroupedRadioElement.h"

#include "payment/forms/QDialogController.h"
#include "payment/forms/QRadioChoiceElement.h"
#include "payment/forms/QRootElement.h"
#include "platform/ui/Label.h"

namespace payment {

namespace ui = platform::ui;

QGroupedRadioElement::QGroupedRadioElement(Groups items,
                                           std::vector<std::optional<std::string>> groupTitles,
                                           std::optional<Choice> selected,
                                           std::optional<std::string> title)
    : QEntryElement(std::move(title), std::nullopt, std::nullopt), items_(std::move(items)),
      groupTitles_(std::move(groupTitles)) {
    setSelected(selected);
}

void QGroupedRadioElement::setSelected(std::optional<Choice> choice) {
    selected_ = choice;
    const QRadioItem* item = selectedItem();
    if (!item)
        selected_.reset();
    // The shown text is the picked item's, so a required choice left open fails its check.
    setTextValue(item ? std::optional<std::string>(item->title) : std::nullopt);
}

const QRadioItem* QGroupedRadioElement::selectedItem() const {
    if (!selected_ || selected_->first >= items_.size() ||
        selected_->second >= items_[selected_->first].size())
        return nullptr;
    return &items_[selected_->first][selected_->second];
}

std::shared_ptr<QRootElement> QGroupedRadioElement::choicesRoot() {
    auto root = std::make_shared<QRootElement>();
    root->setTitle(title());
    root->setGrouped(grouped_);
    root->setControllerName(controllerName_);
    std::weak_ptr<QGroupedRadioElement> weakSelf =
        std::static_pointer_cast<QGroupedRadioElement>(shared_from_this());
    for (size_t group = 0; group < items_.size(); ++group) {
        auto section = std::make_shared<QSection>(group < groupTitles_.size() ? groupTitles_[group]
                                                                              : std::nullopt);
        for (size_t index = 0; index < items_[group].size(); ++index) {
            Choice choice{group, index};
            auto row = std::make_shared<QRadioChoiceElement>(
                items_[group][index].title, selected_ == choice, [weakSelf, choice] {
                    if (auto self = weakSelf.lock())
                        self->setSelected(choice);
                });
            section->addElement(row);
        }
        root->addSection(section);
    }
    return root;
}

void QGroupedRadioElement::fetchValueIntoObject(Json& object) const {
    if (const QRadioItem* item = selectedItem())
        storeValue(object, item->key);
}

void QGroupedRadioElement::bindToObject(const Json& object) {
    const Json* value = valueForKeyIn(object);
    if (!value || !value->is_string())
        return;
    for (size_t group = 0; group < items_.size(); ++group)
        for (size_t index = 0; index < items_[group].size(); ++index)
            if (items_[group][index].key == value->get_ref<const std::string&>())
                setSelected(Choice{group, index});
}

std::shared_ptr<ui::TableViewCell> QGroupedRadioElement::getCellForTableView(ui::TableView& table,
                                                                             QDialogController*) {
    auto cell = table.dequeueReusableCell(reuseIdentifier());
    if (!cell)
        cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Value1, reuseIdentifier());
    cell->textLabel()->setText(title().value_or(""));
    const QRadioItem* item = selectedItem();
    cell->detailTextLabel()->setText(item ? item->title : placeholder().value_or(""));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void QGroupedRadioElement::selected(ui::TableView& table, QDialogController* controller,
                                    ui::IndexPath path) {
    table.deselectRowAtIndexPath(path, true);
    if (controller)
        controller->displayViewControllerForRoot(choicesRoot(), path);
}

} // namespace payment
