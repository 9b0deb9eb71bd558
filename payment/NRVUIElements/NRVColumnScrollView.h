#pragma once

#include "payment/NRVUIElements/NRVColumnScrollViewDataSource.h"
#include "payment/NRVUIElements/NRVScrollDelegateRelay.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// A horizontally scrolling strip of sections side by side, each a run of equally wide cells
// with a one-line title along its top that stays pinned to the visible left edge until the end
// of its section pushes it out.
class NRVColumnScrollView : public platform::ui::ScrollView,
                            public platform::ui::GestureRecognizerDelegate {
public:
    explicit NRVColumnScrollView(const platform::ui::Rect& frame);
    ~NRVColumnScrollView() override;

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
    double labelHeight() const { return labelHeight_; }

    void reloadData();
    long numberOfSections() const { return static_cast<long>(cells_.size()); }
    long numberOfCellsInSection(long section) const;
    std::shared_ptr<NRVGridCellView> dequeueReusableCellWithIdentifier(const std::string& id);
    NRVGridCellView* cellAtIndexPath(platform::ui::IndexPath path) const;
    platform::ui::Label* titleLabelForSection(long section) const;
    void scrollToCellAtIndexPath(platform::ui::IndexPath path, bool animated);
    void resetVisibleCells();
    platform::ui::Rect rectForCellAtIndexPath(platform::ui::IndexPath path) const;
    std::optional<platform::ui::IndexPath> indexPathAtPoint(platform::ui::Point p) const;

    void layoutSubviews() override;

private:
    void layoutSection(long s, double x0, const platform::ui::Rect& seen,
                       std::map<platform::ui::IndexPath, std::shared_ptr<NRVGridCellView>>& left);
    void layoutTitle(long s, double x0, const platform::ui::Rect& seen);
    void pool(const std::shared_ptr<NRVGridCellView>& cell);
    void handleTap(platform::ui::GestureRecognizer& r);
    void handleLongPress(platform::ui::GestureRecognizer& r);

    std::weak_ptr<NRVColumnScrollViewDataSource> dataSource_;
    std::weak_ptr<NRVColumnScrollViewDelegate> delegate_;
    NRVScrollDelegateRelay relay_;
    double columnWidth_ = 0;
    platform::ui::EdgeInsets paddingInset_;
    std::optional<platform::ui::Font> labelFont_;
    double labelHeight_ = 0;
    std::vector<long> cells_;
    std::map<platform::ui::IndexPath, std::shared_ptr<NRVGridCellView>> visibleCells_;
    std::map<long, std::shared_ptr<platform::ui::Label>> visibleLabels_;
    std::map<std::string, std::vector<std::shared_ptr<NRVGridCellView>>> queuedCells_;
    std::shared_ptr<platform::ui::GestureRecognizer> tap_;
    std::shared_ptr<platform::ui::GestureRecognizer> longPress_;
};

} // namespace payment
