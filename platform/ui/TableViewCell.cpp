/*
 * Builds, lays out and paints one table row and follows touches on it. The constructor creates the
 * subviews and sets their fonts and colours by style, layoutSubviews places them from the cell's
 * bounds, and draw paints the selection background and the built-in accessory. Touches are passed
 * on to the table that is the cell's superview, so that a drag begun on a row can scroll it; a
 * release that ended no drag goes back to the table through cellTapped. Selected and highlighted
 * are separate flags that share one background.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace platform::ui {

namespace {

constexpr double margin = 15;
constexpr double accessoryWidth = 38;
constexpr double separatorWidth = 0.5;
constexpr double value2TitleWidth = 67;
const Color separator = Color::white(0.8);
const Color selectedBackground = Color::white(0.85);

} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)), content_(make<View>()),
      text_(make<Label>()), image_(make<ImageView>()), separator_(make<View>()) {
    setBackgroundColor(Color::whiteColor());
    addSubview(content_);
    // A view over the content rather than a line drawn under it: an opaque content view would
    // hide all of the line but the accessory's width.
    separator_->setBackgroundColor(separator);
    // The line lies in front of the other subviews, so it must not take touches meant for the
    // cell.
    separator_->setUserInteractionEnabled(false);
    addSubview(separator_);
    content_->addSubview(image_);
    content_->addSubview(text_);
    // detail_ stays null for the Default style, so code that uses it has to exclude that style
    // first.
    if (style != TableViewCellStyle::Default) {
        detail_ = make<Label>();
        content_->addSubview(detail_);
    }
    switch (style) {
    case TableViewCellStyle::Subtitle:
        detail_->setFont(Font::system(12));
        break;
    case TableViewCellStyle::Value1:
        detail_->setTextColor(Color::white(0.56));
        detail_->setTextAlignment(TextAlignment::Right);
        break;
    case TableViewCellStyle::Value2:
        text_->setFont(Font::system(12, FontWeight::Semibold));
        text_->setTextColor(Color::systemBlue());
        text_->setTextAlignment(TextAlignment::Right);
        detail_->setFont(Font::system(15));
        break;
    case TableViewCellStyle::Default:
        break;
    }
}

// Null when the cell is not a direct subview of a table; the touch handlers then pass nothing on.
TableView* TableViewCell::table() const {
    return dynamic_cast<TableView*>(superview());
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType a) {
    accessory_ = a;
    setNeedsLayout();
}

// A null view only takes the old one away, after which the accessory type decides again what is
// drawn.
void TableViewCell::setAccessoryView(View::Ptr v) {
    if (accessoryView_) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = std::move(v);
    if (accessoryView_) {
        addSubview(accessoryView_);
    }
    setNeedsLayout();
}

// The animation argument is ignored: the new background simply appears with the next drawing.
void TableViewCell::setSelected(bool s, bool) {
    selected_ = s;
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool h) {
    highlighted_ = h;
    setNeedsDisplay();
}

// Clears the two flags only. Text, image and accessory remain from the previous row, so whoever
// fills the cell has to set them again.
void TableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    bool hasAccessory = accessoryView_ || accessory_ != TableViewCellAccessoryType::None;
    double contentWidth = b.width() - (hasAccessory ? accessoryWidth : 0);
    content_->setFrame({0, 0, contentWidth, b.height()});
    separator_->setFrame({margin, b.height() - separatorWidth, b.width() - margin, separatorWidth});
    // Subviews added after construction, such as an accessory view, would otherwise lie above the
    // line.
    bringSubviewToFront(separator_.get());
    if (accessoryView_) {
        Size s = accessoryView_->bounds().size;
        accessoryView_->setFrame(
            {b.width() - margin - s.width, (b.height() - s.height) / 2, s.width, s.height});
    }
    double x = margin;
    if (image_->image()) {
        Size s = image_->image()->size();
        image_->setFrame({margin, (b.height() - s.height) / 2, s.width, s.height});
        x += s.width + margin;
    }
    // The accessory's strip already gives room on the right, so the margin is dropped there. In a
    // cell 320 wide with an image of 30, x is 60 and w is 245 without an accessory, or 282 - 60 =
    // 222 with one.
    double w = std::max(0.0, contentWidth - x - (hasAccessory ? 0 : margin));
    switch (style_) {
    case TableViewCellStyle::Default:
        text_->setFrame({x, 0, w, b.height()});
        break;
    case TableViewCellStyle::Subtitle: {
        double th = text_->font().lineHeight();
        // An empty detail takes no height, which centres the text alone: in a cell 44 high with
        // line heights 20 and 14, top is 5 with a detail and 12 without.
        double dh = detail_->text().empty() ? 0 : detail_->font().lineHeight();
        double top = (b.height() - th - dh) / 2;
        text_->setFrame({x, top, w, th});
        detail_->setFrame({x, top + th, w, dh});
        break;
    }
    case TableViewCellStyle::Value1:
        // Both labels get 60% of the width and share the middle 20%, so either may be the longer
        // one. With x 15 and w 290 the text spans 15 to 189 and the detail 131 to 305.
        text_->setFrame({x, 0, w * 0.6, b.height()});
        detail_->setFrame({x + w * 0.4, 0, w * 0.6, b.height()});
        break;
    case TableViewCellStyle::Value2:
        text_->setFrame({x, 0, value2TitleWidth, b.height()});
        detail_->setFrame({x + value2TitleWidth + 6, 0, w - value2TitleWidth - 6, b.height()});
        break;
    }
}

bool TableViewCell::showsSelection() const {
    return (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
}

void TableViewCell::draw(GraphicsContext& ctx, const Rect& rect) {
    if (showsSelection()) {
        ctx.fillRect(rect, selectedBackground);
    }
    // The mark goes in the strip that layoutSubviews keeps free of the content view, which would
    // otherwise cover it.
    if (!accessoryView_) {
        drawAccessory(ctx, {rect.maxX() - accessoryWidth, rect.y(), accessoryWidth, rect.height()});
    }
}

void TableViewCell::drawAccessory(GraphicsContext& ctx, const Rect& box) {
    cairo_t* cr = ctx.cairo();
    double cx = box.midX() - 4;
    double cy = box.midY();
    switch (accessory_) {
    case TableViewCellAccessoryType::Checkmark:
        // Drops any path left in the shared cairo context, which would be stroked along with this
        // one.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 6, cy);
        cairo_line_to(cr, cx - 2, cy + 4.5);
        cairo_line_to(cr, cx + 6, cy - 5.5);
        ctx.setColor(Color::systemBlue());
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        break;
    case TableViewCellAccessoryType::DisclosureIndicator:
    case TableViewCellAccessoryType::DetailDisclosureButton:
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 2, cy - 6);
        cairo_line_to(cr, cx + 4, cy);
        cairo_line_to(cr, cx - 2, cy + 6);
        ctx.setColor(Color::white(0.78));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        break;
    case TableViewCellAccessoryType::DetailButton:
        ctx.strokeRect({cx - 8, cy - 8, 16, 16}, Color::systemBlue(), 1.5, 8);
        break;
    case TableViewCellAccessoryType::None:
        break;
    }
}

void TableViewCell::touchesBegan(const Touch& t) {
    if (TableView* tv = table()) {
        // A table without selection still gets the touch for scrolling, but its cells show no
        // highlight.
        setHighlighted(tv->allowsSelection());
        tv->touchesBegan(t);
    }
}

void TableViewCell::touchesMoved(const Touch& t) {
    if (TableView* tv = table()) {
        // The table has to see the move first, as its drag state is what the next check reads.
        tv->touchesMoved(t);
        if (tv->isDragging()) {
            setHighlighted(false);
        }
    }
}

void TableViewCell::touchesEnded(const Touch& t) {
    setHighlighted(false);
    TableView* tv = table();
    if (!tv) {
        return;
    }
    // Read before the release is passed on, because the table may end its drag while handling it.
    bool dragged = tv->isDragging();
    tv->touchesEnded(t);
    if (!dragged) {
        tv->cellTapped(*this);
    }
}

void TableViewCell::touchesCancelled(const Touch& t) {
    setHighlighted(false);
    if (TableView* tv = table()) {
        // The table gets a cancelled touch as a release, so it can finish a drag, but without
        // cellTapped nothing counts as a tap.
        tv->touchesEnded(t);
    }
}

} // namespace platform::ui
