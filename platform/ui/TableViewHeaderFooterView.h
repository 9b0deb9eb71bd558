#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform::ui {

// The view above or below a section of a table: a content view with a text label. Tables
// reuse them by identifier like cells.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    View& contentView() { return *content_; }
    // The label the table puts the section's title in; subclasses may answer their own.
    virtual Label* textLabel() const { return label_.get(); }

    void layoutSubviews() override;

private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> content_;
    std::shared_ptr<Label> label_;
};

} // namespace platform::ui
