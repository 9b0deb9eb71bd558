#pragma once

#include "payment/forms/QElement.h"
#include "payment/model/KLVJSSignupButton.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"

#include <memory>
#include <vector>

namespace payment {

// The pictures of a reader details screen as one form row: the screen's picture fields and the
// buttons the screen attaches to their sections.
class KLVSignupImageElement : public QElement {
public:
    using Field = std::shared_ptr<KLVJSSignupTableSectionGenericField>;
    using ButtonRecord = std::shared_ptr<KLVJSSignupButton>;

    std::string className() const override { return "KLVSignupImageElement"; }

    std::vector<Field>& fields() { return fields_; }
    std::vector<ButtonRecord>& buttons() { return buttons_; }
    const std::vector<Field>& fields() const { return fields_; }
    const std::vector<ButtonRecord>& buttons() const { return buttons_; }

    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;

    // Makes the form builder use this element for reader details pictures.
    static void registerWithFormBuilder();

private:
    std::vector<Field> fields_;
    std::vector<ButtonRecord> buttons_;
};

} // namespace payment
