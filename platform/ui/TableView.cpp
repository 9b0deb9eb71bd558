/*
 * Lays out sections of rows in one scrolling column and keeps cells just for the rows in sight.
 * computeRows asks the data source and delegate for counts and heights and turns them into
 * rectangles; layoutSubviews compares these with the bounds, whose origin is the scroll offset,
 * recycles cells that left and fetches those that came in. Header and footer views are made for
 * all sections that have them on a reload. Setters that affect the geometry clear `loaded_`, and
 * the next layout then reloads everything.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/PreferredFont.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr double headerTextInset = 15;
constexpr double dragThreshold = 8;
constexpr double footerTextPadding = 8;
// Shares endViewPool_ with the identifiers a delegate uses for its own footers, so it must stay
// distinct from them.
const std::string standardFooterIdentifier = "TableViewStandardFooter";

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
    // Marks the geometry as stale instead of reloading at once, so several setters called in a row
    // cost one reload at the next layout.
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

// Prefers a recycled cell, which is told to reset itself, over a new one from the registered
// factory; with neither the result is null. Recycled cells are filed under their own
// reuseIdentifier, so a factory should make cells that carry the identifier it is registered for,
// or they will not be found here again.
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

// Answers from the counts taken by the last computeRows, not from the data source; a section out
// of range has 0 rows.
long TableView::numberOfRowsInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) {
        return 0;
    }
    return rowsPerSection_[static_cast<size_t>(section)];
}

// Stacks everything from top to bottom with a running y. With a table header 50 high, section
// headers of 30 and two rows of 44, the first section's header starts at 50, its rows at 80 and
// 124, and what follows at 168. It only calculates: views and cells are left to the callers.
void TableView::computeRows() {
    rowsPerSection_.clear();
    rows_.clear();
    headers_.clear();
    footers_.clear();
    // Remembered so that layoutSubviews can tell when the width has changed and the footer texts
    // need measuring again.
    rowsWidth_ = bounds().width();
    rowsEnd_ = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    auto ds = dataSource_.lock();
    if (!ds) {
        return;
    }
    auto d = delegate_.lock();
    double width = bounds().width();
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    long sections = std::max(0L, ds->numberOfSectionsInTableView(*this));
    for (long s = 0; s < sections; ++s) {
        // A title that is present but empty still gets a header, whereas an empty footer title
        // gives no footer unless the delegate sets a height.
        if (ds->tableViewTitleForHeaderInSection(*this, s)) {
            headers_.emplace_back(s, Rect{0, y, width, headerHeight_});
            y += headerHeight_;
        }
        long count = std::max(0L, ds->tableViewNumberOfRowsInSection(*this, s));
        rowsPerSection_.push_back(count);
        for (long r = 0; r < count; ++r) {
            IndexPath p{s, r};
            double h = d ? d->tableViewHeightForRowAtIndexPath(*this, p) : -1;
            // A negative height, from the delegate or for want of one, means the table's common
            // row height.
            h = h < 0 ? rowHeight_ : h;
            rows_.push_back({p, {0, y, width, h}});
            y += h;
        }
        if (double f = footerHeight(s); f > 0) {
            footers_.emplace_back(s, Rect{0, y, width, f});
            y += f;
        }
    }
    rowsEnd_ = y;
    // A selection that points past the new end of its section, or past the last section, is
    // dropped.
    if (selected_ && (selected_->section >= numberOfSections() ||
                      selected_->row >= numberOfRowsInSection(selected_->section))) {
        selected_.reset();
    }
}

// Moves a visible cell into the pool for its identifier; a path without a cell is ignored.
void TableView::recycle(const IndexPath& path) {
    auto it = visible_.find(path);
    if (it == visible_.end()) {
        return;
    }
    // The copy keeps the cell alive once its entry is gone. `path` may refer to the key inside
    // that entry, as it does when reloadData calls, so it must not be read after the erase.
    auto cell = it->second;
    visible_.erase(it);
    cell->removeFromSuperview();
    pool_[cell->reuseIdentifier()].push_back(cell);
}

// Cells go back to the pool first, so the layout at the end can reuse them for the new rows.
void TableView::reloadData() {
    while (!visible_.empty()) {
        recycle(visible_.begin()->first);
    }
    computeRows();
    // Must be set before layoutSubviews, which would otherwise call reloadData again without end.
    loaded_ = true;
    makeHeaders();
    makeFooters();
    layoutSubviews();
}

// Measures anew but keeps the visible cells and the header and footer views, which just move to
// their new places. Before the first load there is nothing to do, as the coming layout measures
// anyway.
void TableView::updateRowHeights() {
    if (!loaded_) {
        return;
    }
    computeRows();
    layoutSubviews();
    setNeedsDisplay();
}

void TableView::layoutSubviews() {
    // Footers wrap their text to the width: a new width measures them again.
    if (!loaded_ || bounds().width() != rowsWidth_) {
        reloadData();
        return;
    }
    // The bounds are in content coordinates: at offset 100 with a height of 400, rows that overlap
    // y = 100 to 500 are in sight.
    Rect seen = bounds();
    for (auto& row : rows_) {
        row.rect.size.width = seen.width();
    }
    // Collected first and recycled afterwards, because recycle erases from visible_ and would
    // break the loop over it.
    std::vector<IndexPath> gone;
    for (auto& entry : visible_) {
        const IndexPath& path = entry.first;
        auto it =
            std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.path == path; });
        if (it == rows_.end() || it->rect.intersection(seen).isEmpty()) {
            gone.push_back(path);
        }
    }
    // Done before new cells are requested, so that the data source can dequeue the ones just
    // freed.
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
            // The row stays blank and is requested again at the next layout.
            if (!cell) {
                log("TableView: the data source gave no cell for a row");
                continue;
            }
            visible_[row.path] = cell;
            cell->setNeedsLayout();
            // Selection may have changed while the row was out of sight, so a cell gets its state
            // as it comes in.
            cell->setSelected(selected_ == row.path);
            // Index 0 puts cells beneath the header and footer views.
            insertSubview(cell, 0);
        }
        if (cell) {
            cell->setFrame(row.rect);
        }
    }
    // headers_ and headerViews_ are paired by index; the double limit guards the time when the two
    // lists differ in length.
    for (size_t i = 0; i < headers_.size() && i < headerViews_.size(); ++i) {
        Rect r = headers_[i].second;
        headerViews_[i]->setFrame({r.x(), r.y(), seen.width(), r.height()});
        headerViews_[i]->textLabel()->setFrame(
            {headerTextInset, 0, seen.width() - headerTextInset, r.height()});
    }
    for (size_t i = 0; i < footers_.size() && i < footerViews_.size(); ++i) {
        Rect r = footers_[i].second;
        footerViews_[i]->setFrame({r.x(), r.y(), seen.width(), r.height()});
    }
    placeEndViews();
}

// Both views take the table's width and keep their own height. The rows begin below the height the
// header had when computeRows ran, so a header that changes height needs a new computeRows.
void TableView::placeEndViews() {
    double width = bounds().width();
    if (tableHeaderView_) {
        tableHeaderView_->setFrame({0, 0, width, tableHeaderView_->frame().height()});
    }
    if (tableFooterView_) {
        tableFooterView_->setFrame({0, rowsEnd_, width, tableFooterView_->frame().height()});
    }
}

void TableView::makeHeaders() {
    for (auto& h : headerViews_) {
        h->removeFromSuperview();
    }
    headerViews_.clear();
    auto ds = dataSource_.lock();
    if (!ds) {
        return;
    }
    auto d = delegate_.lock();
    for (auto& [section, rect] : headers_) {
        auto header = make<TableViewHeaderFooterView>("");
        Label* label = header->textLabel();
        label->setText(ds->tableViewTitleForHeaderInSection(*this, section).value_or(""));
        label->setFont(Font::system(15, FontWeight::Semibold));
        label->setTextColor(Color::white(0.3));
        label->setTag(static_cast<int>(section));
        headerViews_.push_back(header);
        addSubview(header);
        // The delegate comes last, so it can override the standard look; the frame is set later,
        // by layoutSubviews.
        if (d) {
            d->tableViewWillDisplayHeaderView(*this, *header, section);
        }
    }
}

// A delegate height of 0 or more wins, and 0 means no footer. A negative one falls back to the
// wrapped title: in a table 320 wide the text gets 290, and a measured height of 31.2 becomes 32 +
// 16 = 48.
double TableView::footerHeight(long section) {
    if (auto d = delegate_.lock()) {
        if (double h = d->tableViewHeightForFooterInSection(*this, section); h >= 0) {
            return h;
        }
    }
    auto ds = dataSource_.lock();
    auto title = ds ? ds->tableViewTitleForFooterInSection(*this, section) : std::nullopt;
    if (!title || title->empty()) {
        return 0;
    }
    double textWidth = std::max(0.0, bounds().width() - 2 * headerTextInset);
    double text = preferredFont(FontTextStyle::Footnote).measureText(*title, textWidth).height;
    return std::ceil(text) + 2 * footerTextPadding;
}

void TableView::makeFooters() {
    for (auto& f : footerViews_) {
        f->removeFromSuperview();
        // Old footers enter the pool before new ones are requested, so a delegate can dequeue them
        // in its answer. Views of other types are not pooled.
        if (auto reusable = std::dynamic_pointer_cast<TableViewHeaderFooterView>(f)) {
            endViewPool_[reusable->reuseIdentifier()].push_back(reusable);
        }
    }
    footerViews_.clear();
    auto ds = dataSource_.lock();
    auto d = delegate_.lock();
    for (auto& [section, rect] : footers_) {
        View::Ptr footer = d ? d->tableViewViewForFooterInSection(*this, section) : nullptr;
        auto title = ds ? ds->tableViewTitleForFooterInSection(*this, section) : std::nullopt;
        if (!footer) {
            auto standard = dequeueReusableHeaderFooterView(standardFooterIdentifier);
            if (!standard) {
                standard = make<TableViewHeaderFooterView>(standardFooterIdentifier);
            }
            standard->textLabel()->setFont(preferredFont(FontTextStyle::Footnote));
            standard->textLabel()->setTextColor(Color::white(0.43));
            standard->textLabel()->setNumberOfLines(0);
            footer = standard;
        }
        // The title also goes into a footer supplied by the delegate, if that has a label.
        auto* withLabel = dynamic_cast<TableViewHeaderFooterView*>(footer.get());
        if (withLabel && withLabel->textLabel() && title) {
            withLabel->textLabel()->setText(*title);
        }
        footerViews_.push_back(footer);
        addSubview(footer);
        if (d) {
            d->tableViewWillDisplayFooterView(*this, *footer, section);
        }
    }
}

// Searches by section number because sections without a footer have no entry, so list index and
// section can differ. The table keeps ownership of the view.
View* TableView::footerViewForSection(long section) const {
    for (size_t i = 0; i < footers_.size() && i < footerViews_.size(); ++i) {
        if (footers_[i].first == section) {
            return footerViews_[i].get();
        }
    }
    return nullptr;
}

std::shared_ptr<TableViewHeaderFooterView>
TableView::dequeueReusableHeaderFooterView(const std::string& identifier) {
    // Unlike dequeueReusableCell this has no factory to fall back on and does not reset the view,
    // so the caller must handle null and overwrite old content.
    auto& pool = endViewPool_[identifier];
    if (pool.empty()) {
        return nullptr;
    }
    auto view = pool.back();
    pool.pop_back();
    return view;
}

void TableView::setTableHeaderView(View::Ptr view) {
    if (tableHeaderView_) {
        tableHeaderView_->removeFromSuperview();
    }
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) {
        addSubview(tableHeaderView_);
    }
    // The rows start below this view, so their positions have to be computed again.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(View::Ptr view) {
    if (tableFooterView_) {
        tableFooterView_->removeFromSuperview();
    }
    tableFooterView_ = std::move(view);
    if (tableFooterView_) {
        addSubview(tableFooterView_);
    }
    loaded_ = false;
    setNeedsLayout();
}

// Dropping the cells makes the layout request them afresh. Row heights are not measured again, and
// rows out of sight need nothing.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths) {
    for (const auto& p : paths) {
        recycle(p);
    }
    if (loaded_) {
        layoutSubviews();
    }
}

void TableView::draw(GraphicsContext& ctx, const Rect&) {
    for (auto& [section, rect] : headers_) {
        ctx.fillRect({rect.x(), rect.y(), bounds().width(), rect.height()}, Color::white(0.94));
    }
}

Label* TableView::headerLabelForSection(long section) const {
    for (size_t i = 0; i < headers_.size(); ++i) {
        if (headers_[i].first == section && i < headerViews_.size()) {
            return headerViews_[i]->textLabel();
        }
    }
    return nullptr;
}

// Null for a row without a cell at present, such as one scrolled out of sight.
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

// Updates the cells in sight and tells the delegate nothing; cellTapped does that for taps.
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

// rowsEnd_ already includes the table header. The insets are left out here and added in
// setContentOffset.
Size TableView::contentSize() const {
    double footer = tableFooterView_ ? tableFooterView_->frame().height() : 0;
    return {bounds().width(), rowsEnd_ + footer};
}

void TableView::setContentOffset(Point p) {
    double minY = -contentInset_.top;
    // Content shorter than the view rests at the top: 300 of content in a height of 400 with a top
    // inset of 20 gives -100, raised to -20. This also keeps the clamp's limits in order.
    double maxY = std::max(minY, contentSize().height + contentInset_.bottom - bounds().height());
    Rect b = bounds();
    // A drag may pull past the top edge; the bottom edge holds even then.
    b.origin = {0, p.y < minY && dragging_ ? p.y : std::clamp(p.y, minY, maxY)};
    setBounds(b);
    setNeedsLayout();
}

// Moves no further than needed: in a view 400 high at offset 0, a row from 900 to 944 leads to
// offset 544, while a row already in full sight changes nothing.
void TableView::scrollToRowAtIndexPath(IndexPath path) {
    Rect r = rectForRowAtIndexPath(path);
    Rect b = bounds();
    if (r.minY() < b.minY()) {
        setContentOffset({0, r.minY()});
    } else if (r.maxY() > b.maxY()) {
        setContentOffset({0, r.maxY() - b.height()});
    }
}

// Tells whether the content moved, so it returns false when the offset is already at the limit in
// that direction.
bool TableView::scrollBy(Point delta) {
    double before = contentOffset().y;
    setContentOffset({0, before + delta.y});
    return contentOffset().y != before;
}

void TableView::touchesBegan(const Touch& t) {
    // Window coordinates stay put while the content moves; positions within the view would shift
    // with its bounds.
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
        // Stays set until the touch ends, so the content keeps following a finger that comes back
        // within the threshold.
        dragging_ = true;
    }
    if (dragging_) {
        // Counted from the start of the drag, not from the last event: from offset 100, a finger
        // 20 higher gives 120.
        setContentOffset({0, offsetAtDragStart_.y - dy});
    }
}

void TableView::touchesEnded(const Touch&) {
    dragStart_.reset();
    bool pulled = dragging_;
    // Cleared before the offset is set again, so that the clamp now applies at the top too and
    // content pulled past it returns.
    dragging_ = false;
    if (pulled) {
        setContentOffset(contentOffset());
    }
}

void TableView::setContentInset(const EdgeInsets& insets) {
    contentInset_ = insets;
    // Setting the same offset again brings it within the new limits.
    setContentOffset(contentOffset());
}

void TableView::cellTapped(TableViewCell& cell) {
    auto path = indexPathForCell(cell);
    if (!path || !allowsSelection_) {
        return;
    }
    // Keeps the table alive if the delegate lets go of it during the call; the table must
    // therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    // Selected before the delegate hears of it, so the delegate can deselect the row straight
    // away.
    selectRowAtIndexPath(*path, false);
    if (auto d = delegate_.lock()) {
        d->tableViewDidSelectRowAtIndexPath(*this, *path);
    }
}

} // namespace platform::ui
