#pragma once

#include "platform/ui/TableView.h"

#include <memory>
#include <mutex>

namespace payment {

// A table with a header above its first row that stretches to fill the gap when the table is
// pulled down past its top. The header's height is added to the top inset the owner sets.
class NRVTableViewWithBouncingHeader : public platform::ui::TableView {
public:
    using TableView::TableView;

    const std::shared_ptr<platform::ui::View>& bouncingHeaderView() const { return header_; }
    void setBouncingHeaderView(std::shared_ptr<platform::ui::View> header);
    double defaultHeightForHeaderView() const { return headerHeight_; }
    // A negative height is ignored.
    void setDefaultHeightForHeaderView(double height);
    platform::ui::EdgeInsets unadjustedContentInset() const;
    void setContentInset(const platform::ui::EdgeInsets& insets) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::View> header_;
    double headerHeight_ = 0;
    mutable std::mutex insetMutex_;
    platform::ui::EdgeInsets unadjusted_;
};

} // namespace payment
