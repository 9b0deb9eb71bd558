#pragma once

#include "payment/NRVUIElements/NRVColumnPagingScrollViewDataSource.h"
#include "payment/NRVUIElements/NRVColumnPagingScrollViewDelegate.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace payment {

// A horizontally paging scroll view whose pages ("columns") are as wide as the view. Only the
// columns in sight (plus `preloadMargin` on each side) are loaded; an optional page control is
// kept in step; with infinite scrolling the columns repeat 50 times. Data source and delegate
// are held weakly.
class NRVColumnPagingScrollView : public platform::ui::ScrollView,
                                  private platform::ui::ScrollViewDelegate {
public:
    // How many times infinite scrolling repeats the columns.
    static constexpr size_t repetitions = 50;

    NRVColumnPagingScrollView();
    ~NRVColumnPagingScrollView() override;

    std::shared_ptr<NRVColumnPagingScrollViewDataSource> dataSource() const {
        return dataSource_.lock();
    }
    void setDataSource(std::weak_ptr<NRVColumnPagingScrollViewDataSource> ds) {
        dataSource_ = std::move(ds);
    }
    std::shared_ptr<NRVColumnPagingScrollViewDelegate> pagingDelegate() const {
        return pagingDelegate_.lock();
    }
    void setPagingDelegate(std::weak_ptr<NRVColumnPagingScrollViewDelegate> d) {
        pagingDelegate_ = std::move(d);
    }
    const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return pageControl_; }
    void setPageControl(std::shared_ptr<platform::ui::PageControl> pc);

    size_t currentColumnIndex() const { return currentColumnIndex_; }
    void setCurrentColumnIndex(size_t index, bool animated);
    const platform::ui::EdgeInsets& columnInset() const { return columnInset_; }
    void setColumnInset(const platform::ui::EdgeInsets& inset) { columnInset_ = inset; }
    size_t preloadMargin() const { return preloadMargin_; }
    void setPreloadMargin(size_t margin);
    // True only when set and there are at least two columns.
    bool infiniteScrolling() const { return infiniteScrolling_ && numberOfColumns_ >= 2; }
    void setInfiniteScrolling(bool on) { infiniteScrolling_ = on; }
    bool shouldDisableAnimationDuringBoundsChanges() const { return disableAnimation_; }
    void setShouldDisableAnimationDuringBoundsChanges(bool d) { disableAnimation_ = d; }
    // Content offset x in column widths (0 without width).
    double floatingColumnIndex() const;

    void reloadData();
    std::vector<platform::ui::View::Ptr> arrayOfVisibleColumnViews() const;
    // Makes the column under the scroll position the current one.
    void setCurrentColumnIndexForScrollPosition();
    size_t columnIndexForScrollPosition() const;
    platform::ui::Rect rectForColumnViewAtIndex(size_t column) const;
    double columnWidth() const { return bounds().width(); }
    // As the data source answered at the last reload.
    size_t numberOfColumns() const { return numberOfColumns_; }

    void layoutSubviews() override;

protected:
    void willMoveToSuperview(platform::ui::View* superview) override;

private:
    void scrollViewDidScroll(platform::ui::ScrollView&) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView&) override;

    void updateContentSizeForBounds(const platform::ui::Rect& b);
    void layoutColumnView(platform::ui::View& view, size_t column);
    void dropColumnView(size_t position);
    void loadColumns();
    void pageControlValueChanged();
    void updatePageControl();

    std::weak_ptr<NRVColumnPagingScrollViewDataSource> dataSource_;
    std::weak_ptr<NRVColumnPagingScrollViewDelegate> pagingDelegate_;
    std::shared_ptr<platform::ui::PageControl> pageControl_;
    const platform::ui::PageControl* wiredPageControl_ = nullptr;
    size_t currentColumnIndex_ = 0;
    platform::ui::EdgeInsets columnInset_;
    size_t preloadMargin_ = 0;
    bool infiniteScrolling_ = false;
    bool disableAnimation_ = false;
    size_t numberOfColumns_ = 0;
    std::map<size_t, platform::ui::View::Ptr> visibleColumnViews_;
    std::optional<size_t> animationTargetIndex_;
    bool firstLoad_ = true;
    bool pageControlUsed_ = false;
    platform::ui::Size laidOutSize_;
};

} // namespace payment
