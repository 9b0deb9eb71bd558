/*
 * Holds a grid's settings, the metrics worked out from them and the views now in place. The data
 * source gives the section counts, cells and label texts, and the metric members keep the results
 * between loads, so that geometry questions such as rectForCellAtIndexPath can be asked without
 * changing the grid. Taps and long presses arrive through hooks overridden from the base class,
 * which have matching callbacks on the delegate. The data source and delegate are held weakly, so
 * their owner must keep them alive, while the header, footer and background are shared with the
 * grid.
 */
#pragma once

#include "payment/NRVUIElements/NRVCellScrollView.h"
#include "payment/NRVUIElements/NRVGridScrollViewDataSource.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace payment {

// A vertically scrolling grid of same-sized cells in sections, each section starting on a new
// row, with optional labels under the cells, a header above and a footer below. Only cells in
// the load rectangle exist; the others wait in reuse pools.
class NRVGridScrollView : public NRVCellScrollView {
public:
    explicit NRVGridScrollView(const platform::ui::Rect& frame);
    // Declared here and defined elsewhere because PanFilter is incomplete in this header:
    // unique_ptr needs the full type to delete it, so a destructor defaulted inline would not
    // compile.
    ~NRVGridScrollView() override;

    // Storing the source loads nothing; call reloadData afterwards to show its cells.
    void setDataSource(std::weak_ptr<NRVGridScrollViewDataSource> ds) {
        dataSource_ = std::move(ds);
    }
    void setDelegate(std::weak_ptr<NRVGridScrollViewDelegate> d);

    platform::ui::Size cellSize() const { return cellSize_; }
    // This and the inline setters below only store the value. The margins, the row height and the
    // cells already placed stay as they were until the metrics are worked out again.
    void setCellSize(platform::ui::Size s) { cellSize_ = s; }
    int maximumNumberOfColumns() const { return maximumNumberOfColumns_; }
    void setMaximumNumberOfColumns(int n) { maximumNumberOfColumns_ = n; }
    platform::ui::EdgeInsets paddingInset() const { return paddingInset_; }
    void setPaddingInset(const platform::ui::EdgeInsets& e) { paddingInset_ = e; }
    platform::ui::EdgeInsets preloadInsets() const { return preloadInsets_; }
    void setPreloadInsets(const platform::ui::EdgeInsets& e) { preloadInsets_ = e; }
    // These switches are plain fields, so changing one runs no code in the grid and moves nothing
    // by itself.
    bool autosizeLeftMargin = true;
    bool autosizeTopMargin = true;
    bool autosizeHorizontalMargins = true;
    bool autosizeVerticalMargins = true;
    // While this is set, the data source is also asked for filler cells past a section's count;
    // its default answer is null, meaning no filler.
    bool fillWithEmptyCells = false;
    bool allowsScrollingTouchesOnHeaderView = false;
    bool allowsScrollingTouchesOnFooterView = false;
    double verticalBackgroundColorAdjustment = 0;

    const std::optional<platform::ui::Font>& labelFont() const { return labelFont_; }
    void setLabelFont(const std::optional<platform::ui::Font>& font);
    // Unlike the font, the colour has no setter, so assigning it does not touch labels that are
    // already showing.
    std::optional<platform::ui::Color> labelTextColor;
    const std::optional<platform::ui::Color>& scrollingBackgroundColor() const {
        return scrollingBackgroundColor_;
    }
    void setScrollingBackgroundColor(const std::optional<platform::ui::Color>& c);
    const platform::ui::View::Ptr& gridHeaderView() const { return header_; }
    void setGridHeaderView(platform::ui::View::Ptr view);
    const platform::ui::View::Ptr& gridFooterView() const { return footer_; }
    void setGridFooterView(platform::ui::View::Ptr view);
    bool isEditing() const { return editing_; }
    void setEditing(bool editing);

    // The metrics of the last load or size change.
    long numberOfColumns() const { return numberOfColumns_; }
    long numberOfRowsThatFit() const { return numberOfRowsThatFit_; }
    double margin() const { return margin_; }
    double leftMargin() const { return leftMargin_; }
    double topMargin() const { return topMargin_; }
    double rowHeight() const { return rowHeight_; }

    void resetVisibleCells();
    void reloadData();
    void updateContentSizeForBounds(const platform::ui::Rect& bounds);
    platform::ui::Rect rectForCellAtIndexPath(platform::ui::IndexPath path) const;
    // The pointer does not own the label. The grid's label map shares ownership, so a pointer kept
    // after the label is unloaded may dangle.
    platform::ui::Label* labelAtIndexPath(platform::ui::IndexPath path) const;
    void scrollToCellAtIndexPath(platform::ui::IndexPath path, bool animated);

    bool shouldReceiveTouch(platform::ui::GestureRecognizer&, const platform::ui::Touch&) override;
    void willMoveToSuperview(platform::ui::View* superview) override;
    void setBounds(const platform::ui::Rect& bounds) override;
    void setFrame(const platform::ui::Rect& frame) override;
    void layoutSubviews() override;

protected:
    void didTapCell(platform::ui::IndexPath path) override;
    void didLongPressCell(platform::ui::IndexPath path) override;
    // A press passes through Began once, so it is reported once, while the finger is still down,
    // and not again on Changed or Ended.
    bool reportsLongPress(platform::ui::GestureState state) const override {
        return state == platform::ui::GestureState::Began;
    }

private:
    class PanFilter;

    bool metricsUsable() const;
    void loadPosition(platform::ui::IndexPath path, const platform::ui::Rect& cell,
                      const platform::ui::Rect& load, long count, bool reportEditing);
    void unload(platform::ui::IndexPath path);
    void placeFooter(double y0);
    void placeBackground();

    std::weak_ptr<NRVGridScrollViewDataSource> dataSource_;
    std::weak_ptr<NRVGridScrollViewDelegate> delegate_;
    platform::ui::Size cellSize_;
    int maximumNumberOfColumns_ = 0;
    platform::ui::EdgeInsets paddingInset_;
    platform::ui::EdgeInsets preloadInsets_;
    std::optional<platform::ui::Font> labelFont_;
    std::optional<platform::ui::Color> scrollingBackgroundColor_;
    platform::ui::View::Ptr header_;
    platform::ui::View::Ptr footer_;
    platform::ui::View::Ptr background_;
    bool editing_ = false;

    long numberOfSections_ = 0;
    std::vector<long> cellsPerSection_;
    std::vector<long> rowsPerSection_;
    // Starts at one rather than zero, so dividing a cell index by it is defined even before the
    // first load.
    long numberOfColumns_ = 1;
    long numberOfRowsThatFit_ = 0;
    double margin_ = 0;
    double leftMargin_ = 0;
    double topMargin_ = 0;
    double rowHeight_ = 0;
    bool loaded_ = false;
    std::map<platform::ui::IndexPath, std::shared_ptr<platform::ui::Label>> visibleLabels_;
    std::unique_ptr<PanFilter> panFilter_;
};

} // namespace payment
