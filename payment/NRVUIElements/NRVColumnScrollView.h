#pragma once

#include "payment/NRVUIElements/NRVCellScrollView.h"
#include "payment/NRVUIElements/NRVColumnScrollViewDataSource.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// A horizontally scrolling strip of sections side by side, each a run of equally wide cells
// with a one-line title along its top that stays pinned to the visible left edge until the end
// of its section pushes it out.
class NRVColumnScrollView : public NRVCellScrollView {
public:
    explicit NRVColumnScrollView(const platform::ui::Rect& frame);

    void setDataSource(std::weak_ptr<NRVColumnScrollViewDataSource> ds) {
        dataSource_ = std::move(ds);
    }
    void setDelegate(std::weak_ptr<NRVColumnScrollViewDelegate> d);

    double columnWidth() const { return columnWidth_; }
    void setColumnWidth(double w) { columnWidth_ = w; }
    platform::ui::EdgeInsets paddingInset() const { return paddingInset_; }
    void setPaddingInset(const platform::ui::EdgeInsets& e) { paddingInset_ = e; }
    const std::optional<platform::ui::Font>& labelFont() const { return labelFont_; }
    void setLabelFont(const std::optional<platform::ui::Font>& font);
    std::optional<platform::ui::Color> labelTextColor;
    // Kept for callers; the strip paints no scrolling background.
    std::optional<platform::ui::Color> scrollingBackgroundColor;

    void reloadData();
    long numberOfSections() const { return static_cast<long>(cells_.size()); }
    long numberOfCellsInSection(long section) const;
    platform::ui::Label* titleLabelForSection(long section) const;
    void scrollToCellAtIndexPath(platform::ui::IndexPath path, bool animated);
    void resetVisibleCells();
    platform::ui::Rect rectForCellAtIndexPath(platform::ui::IndexPath path) const;

    void layoutSubviews() override;

protected:
    void didTapCell(platform::ui::IndexPath path) override;
    void didLongPressCell(platform::ui::IndexPath path) override;
    // Every step of a held press: its start, each move and its end.
    bool reportsLongPress(platform::ui::GestureState) const override { return true; }

private:
    void layoutSection(long s, double x0, const platform::ui::Rect& seen,
                       std::map<platform::ui::IndexPath, std::shared_ptr<NRVGridCellView>>& left);
    void layoutTitle(long s, double x0, const platform::ui::Rect& seen);

    std::weak_ptr<NRVColumnScrollViewDataSource> dataSource_;
    std::weak_ptr<NRVColumnScrollViewDelegate> delegate_;
    double columnWidth_ = 0;
    platform::ui::EdgeInsets paddingInset_;
    std::optional<platform::ui::Font> labelFont_;
    std::vector<long> cells_;
    std::map<long, std::shared_ptr<platform::ui::Label>> visibleLabels_;
};

} // namespace payment
