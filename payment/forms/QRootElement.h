#pragma once

#include "payment/forms/QElement.h"
#include "payment/forms/QSection.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

class KLVJSSignupScreen;

// A whole form, or a sub-form shown when its row is tapped: sections of elements, a title and
// subtitle, and the name of the dialog controller class meant for it.
class QRootElement : public QElement {
public:
    using Ptr = std::shared_ptr<QRootElement>;

    // The form the back end describes for the screen; none for a type without a form.
    static Ptr initWithKLVJSSignupScreen(const std::shared_ptr<KLVJSSignupScreen>& screen);

    std::string className() const override { return "QRootElement"; }

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
    const std::optional<std::string>& subtitle() const { return subtitle_; }
    void setSubtitle(std::optional<std::string> s) { subtitle_ = std::move(s); }
    bool grouped() const { return grouped_; }
    void setGrouped(bool g) { grouped_ = g; }
    const std::optional<std::string>& controllerName() const { return controllerName_; }
    void setControllerName(std::optional<std::string> n) { controllerName_ = std::move(n); }
    const QElement::Ptr& rightBarButtonElement() const { return rightBarButton_; }
    void setRightBarButtonElement(QElement::Ptr e) { rightBarButton_ = std::move(e); }

    const std::vector<QSection::Ptr>& sections() const { return sections_; }
    void addSection(const QSection::Ptr& section);
    std::vector<QSection::Ptr> visibleSections() const;
    // Every element of every section, in order.
    std::vector<QElement::Ptr> allElements() const;
    QElement::Ptr elementWithKey(const std::string& key) const;

    // Collects every element's value (sub-forms included) under the elements' keys.
    void fetchValueIntoObject(Json& object) const override;
    void bindToObject(const Json& object) override;
    // Tapping a sub-form's row presents it.
    void selected(platform::ui::TableView& table, QDialogController* controller,
                  platform::ui::IndexPath path) override;
    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;

private:
    std::optional<std::string> title_;
    std::optional<std::string> subtitle_;
    bool grouped_ = false;
    std::optional<std::string> controllerName_;
    QElement::Ptr rightBarButton_;
    std::vector<QSection::Ptr> sections_;
};

} // namespace payment
