#include "platform/ui/TableView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr double headerTextInset = 15;
constexpr double dragThreshold = 8;

} // namespace

TableView::TableView(TableViewStyle style) : style_(style) {
    setBackgroundColor(style == TableViewStyle::Plain ? Color::whiteColor()
                                                      : Color::rgb(0.94, 0.94, 0.96));
    setClipsToBounds(true);
}

TableView::TableView(const Rect& frame, TableViewStyle style) : TableView(style) {
    setFrame(frame);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> ds) {
    dataSource_ = std::move(ds);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double h) {
    rowHeight_ = h;
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double h) {
    headerHeight_ = h;
    loaded_ = false;
    setNeedsLayout();
}

void TableView::registerCell(const std::string& identifier,
                             std::function<std::shared_ptr<TableViewCell>()> factory) {
    factories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    if (auto it = factories_.find(identifier); it != factories_.end() && it->second) {
        return it->second();
    }
    return nullptr;
}

long TableView::numberOfRowsInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) {
        return 0;
    }
    return rowsPerSection_[static_cast<size_t>(section)];
}

void TableView::computeRows() {
    rowsPerSection_.clear();
    rows_.clear();
    headers_.clear();
    auto ds = dataSource_.lock();
    if (!ds) {
        return;
    }
    auto d = delegate_.lock();
    double width = bounds().width();
    double y = 0;
    long sections = std::max(0L, ds->numberOfSectionsInTableView(*this));
    for (long s = 0; s < sections; ++s) {
        if (ds->tableViewTitleForHeaderInSection(*this, s)) {
            headers_.emplace_back(s, Rect{0, y, width, headerHeight_});
            y += headerHeight_;
        }
        long count = std::max(0L, ds->tableViewNumberOfRowsInSection(*this, s));
        rowsPerSection_.push_back(count);
        for (long r = 0; r < count; ++r) {
            IndexPath p{s, r};
            double h = d ? d->tableViewHeightForRowAtIndexPath(*this, p) : -1;
            h = h < 0 ? rowHeight_ : h;
            rows_.push_back({p, {0, y, width, h}});
            y += h;
        }
    }
    if (selected_ && (selected_->section >= numberOfSections() ||
                      selected_->row >= numberOfRowsInSection(selected_->section))) {
        selected_.reset();
    }
}

void TableView::recycle(const IndexPath& path) {
    auto it = visible_.find(path);
    if (it == visible_.end()) {
        return;
    }
    auto cell = it->second;
    visible_.erase(it);
    cell->removeFromSuperview();
    pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::reloadData() {
    while (!visible_.empty()) {
        recycle(visible_.begin()->first);
    }
    computeRows();
    loaded_ = true;
    makeHeaders();
    layoutSubviews();
}

void TableView::layoutSubviews() {
    if (!loaded_) {
        reloadData();
        return;
    }
    Rect seen = bounds();
    for (auto& row : rows_) {
        row.rect.size.width = seen.width();
    }
    std::vector<IndexPath> gone;
    for (auto& entry : visible_) {
        const IndexPath& path = entry.first;
        auto it =
            std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.path == path; });
        if (it == rows_.end() || it->rect.intersection(seen).isEmpty()) {
            gone.push_back(path);
        }
    }
    for (auto& p : gone) {
        recycle(p);
    }
    auto ds = dataSource_.lock();
    for (auto& row : rows_) {
        if (row.rect.intersection(seen).isEmpty()) {
            continue;
        }
        auto it = visible_.find(row.path);
        std::shared_ptr<TableViewCell> cell = it == visible_.end() ? nullptr : it->second;
        if (!cell && ds) {
            cell = ds->tableViewCellForRowAtIndexPath(*this, row.path);
            if (!cell) {
                log("TableView: the data source gave no cell for a row");
                continue;
            }
            visible_[row.path] = cell;
            cell->setNeedsLayout();
            cell->setSelected(selected_ == row.path);
            insertSubview(cell, 0);
        }
        if (cell) {
            cell->setFrame(row.rect);
        }
    }
    for (size_t i = 0; i < headers_.size() && i < headerLabels_.size(); ++i) {
        Rect r = headers_[i].second;
        headerLabels_[i]->setFrame(
            {headerTextInset, r.y(), r.width() - headerTextInset, r.height()});
    }
}

void TableView::makeHeaders() {
    for (auto& l : headerLabels_) {
        l->removeFromSuperview();
    }
    headerLabels_.clear();
    auto ds = dataSource_.lock();
    if (!ds) {
        return;
    }
    for (auto& [section, rect] : headers_) {
        auto label = make<Label>();
        label->setText(ds->tableViewTitleForHeaderInSection(*this, section).value_or(""));
        label->setFont(Font::system(15, FontWeight::Semibold));
        label->setTextColor(Color::white(0.3));
        label->setTag(static_cast<int>(section));
        headerLabels_.push_back(label);
        addSubview(label);
    }
}

void TableView::draw(GraphicsContext& ctx, const Rect&) {
    for (auto& [section, rect] : headers_) {
        ctx.fillRect({rect.x(), rect.y(), bounds().width(), rect.height()}, Color::white(0.94));
    }
}

Label* TableView::headerLabelForSection(long section) const {
    for (size_t i = 0; i < headers_.size(); ++i) {
        if (headers_[i].first == section && i < headerLabels_.size()) {
            return headerLabels_[i].get();
        }
    }
    return nullptr;
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath path) const {
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second.get();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (auto& [path, c] : visible_) {
        if (c.get() == &cell) {
            return path;
        }
    }
    return std::nullopt;
}

std::vector<TableViewCell*> TableView::visibleCells() const {
    std::vector<TableViewCell*> out;
    for (auto& [path, c] : visible_) {
        out.push_back(c.get());
    }
    return out;
}

Rect TableView::rectForRowAtIndexPath(IndexPath path) const {
    for (auto& r : rows_) {
        if (r.path == path) {
            return r.rect;
        }
    }
    return {};
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool) {
    if (selected_) {
        if (auto* old = cellForRowAtIndexPath(*selected_)) {
            old->setSelected(false);
        }
    }
    selected_ = path;
    if (selected_) {
        if (auto* cell = cellForRowAtIndexPath(*selected_)) {
            cell->setSelected(true);
        }
    }
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool) {
    if (selected_ == path) {
        selectRowAtIndexPath(std::nullopt, false);
    }
}

Size TableView::contentSize() const {
    double h = rows_.empty() ? 0 : rows_.back().rect.maxY();
    if (!headers_.empty()) {
        h = std::max(h, headers_.back().second.maxY());
    }
    return {bounds().width(), h};
}

void TableView::setContentOffset(Point p) {
    double minY = -contentInset_.top;
    double maxY = std::max(minY, contentSize().height + contentInset_.bottom - bounds().height());
    Rect b = bounds();
    b.origin = {0, p.y < minY && dragging_ ? p.y : std::clamp(p.y, minY, maxY)};
    setBounds(b);
    setNeedsLayout();
}

void TableView::scrollToRowAtIndexPath(IndexPath path) {
    Rect r = rectForRowAtIndexPath(path);
    Rect b = bounds();
    if (r.minY() < b.minY()) {
        setContentOffset({0, r.minY()});
    } else if (r.maxY() > b.maxY()) {
        setContentOffset({0, r.maxY() - b.height()});
    }
}

bool TableView::scrollBy(Point delta) {
    double before = contentOffset().y;
    setContentOffset({0, before + delta.y});
    return contentOffset().y != before;
}

void TableView::touchesBegan(const Touch& t) {
    dragStart_ = t.windowLocation;
    offsetAtDragStart_ = contentOffset();
    dragging_ = false;
}

void TableView::touchesMoved(const Touch& t) {
    if (!dragStart_) {
        return;
    }
    double dy = t.windowLocation.y - dragStart_->y;
    if (std::fabs(dy) > dragThreshold) {
        dragging_ = true;
    }
    if (dragging_) {
        setContentOffset({0, offsetAtDragStart_.y - dy});
    }
}

void TableView::touchesEnded(const Touch&) {
    dragStart_.reset();
    bool pulled = dragging_;
    dragging_ = false;
    if (pulled) {
        setContentOffset(contentOffset());
    }
}

void TableView::setContentInset(const EdgeInsets& insets) {
    contentInset_ = insets;
    setContentOffset(contentOffset());
}

void TableView::cellTapped(TableViewCell& cell) {
    auto path = indexPathForCell(cell);
    if (!path || !allowsSelection_) {
        return;
    }
    auto self = shared_from_this();
    selectRowAtIndexPath(*path, false);
    if (auto d = delegate_.lock()) {
        d->tableViewDidSelectRowAtIndexPath(*this, *path);
    }
}

} // namespace platform::ui
