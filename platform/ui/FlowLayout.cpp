/*
 * Computes the item frames in prepare and answers frameForItem from that table. Vertical layouts
 * gather items into a line and give it its final origins in flush; horizontal ones go to
 * prepareRow. prepare must run again after sizes, spacing, insets or item counts change, because
 * the setters leave the frames and content size as they were.
 */
#include "platform/ui/FlowLayout.h"

#include <algorithm>

namespace platform::ui {

Size FlowLayout::sizeOf(IndexPath path) const {
    return sizeForItem_ ? sizeForItem_(path) : itemSize_;
}

// A path outside the last prepare gives an empty rect.
Rect FlowLayout::frameForItem(IndexPath path) const {
    if (path.section < 0 || path.row < 0 || static_cast<size_t>(path.section) >= frames_.size()) {
        return {};
    }
    const auto& section = frames_[static_cast<size_t>(path.section)];
    return static_cast<size_t>(path.row) < section.size() ? section[static_cast<size_t>(path.row)]
                                                          : Rect{};
}

// Spreads the spare width of a line between its items; a lone item stays at the left inset.
void FlowLayout::placeLine(std::vector<Rect>& line, double top, double width) const {
    double used = 0;
    for (auto& r : line) {
        used += r.width();
    }
    double available = width - sectionInset_.left - sectionInset_.right;
    // Five 50-wide items in 320 without insets use 250, so the gap is 70 / 4 = 17.5 and the last
    // item ends at the right edge.
    double gap =
        line.size() > 1
            ? std::max(interitem_, (available - used) / static_cast<double>(line.size() - 1))
            : 0;
    double x = sectionInset_.left;
    for (auto& r : line) {
        r.origin = {x, top};
        x += r.width() + gap;
    }
}

// x runs on across sections, and an empty section still takes its left and right insets. The
// height comes from the tallest item plus the insets, and is 0 when there are no items.
void FlowLayout::prepareRow(const std::vector<long>& itemsPerSection) {
    double x = 0;
    double height = 0;
    for (size_t s = 0; s < itemsPerSection.size(); ++s) {
        x += sectionInset_.left;
        std::vector<Rect> placed;
        for (long i = 0; i < std::max(0L, itemsPerSection[s]); ++i) {
            if (i > 0) {
                x += lineSpacing_;
            }
            Size size = sizeOf(IndexPath::forRow(i, static_cast<long>(s)));
            placed.push_back({{x, sectionInset_.top}, size});
            x += size.width;
            height = std::max(height, sectionInset_.top + size.height + sectionInset_.bottom);
        }
        x += sectionInset_.right;
        frames_.push_back(std::move(placed));
    }
    contentSize_ = {x, height};
}

void FlowLayout::prepare(double width, const std::vector<long>& itemsPerSection) {
    frames_.clear();
    if (direction_ == ScrollDirection::Horizontal) {
        prepareRow(itemsPerSection);
        return;
    }
    double y = 0;
    double right = width - sectionInset_.right;
    for (size_t s = 0; s < itemsPerSection.size(); ++s) {
        y += sectionInset_.top;
        std::vector<Rect> placed;
        std::vector<Rect> line;
        double x = sectionInset_.left;
        double lineHeight = 0;
        // Places the gathered line, moves y below it and starts afresh. On an empty line it does
        // nothing, so an empty section adds only its insets.
        auto flush = [&](bool last) {
            if (line.empty()) {
                return;
            }
            if (last) {
                // The last line keeps the plain spacing, so its items line up from the left.
                double lx = sectionInset_.left;
                for (auto& r : line) {
                    r.origin = {lx, y};
                    lx += r.width() + interitem_;
                }
            } else {
                placeLine(line, y, width);
            }
            placed.insert(placed.end(), line.begin(), line.end());
            y += lineHeight;
            line.clear();
            lineHeight = 0;
            x = sectionInset_.left;
        };
        for (long i = 0; i < std::max(0L, itemsPerSection[s]); ++i) {
            Size size = sizeOf(IndexPath::forRow(i, static_cast<long>(s)));
            // The first item of a line is taken whatever its width, so one wider than the view
            // gets a line to itself. Line spacing is added only here, so none follows the last
            // line.
            if (!line.empty() && x + size.width > right) {
                flush(false);
                y += lineSpacing_;
            }
            // This origin is provisional; flush sets the final one.
            line.push_back({{x, y}, size});
            x += size.width + interitem_;
            lineHeight = std::max(lineHeight, size.height);
        }
        flush(true);
        y += sectionInset_.bottom;
        // Empty sections are stored too, so the index into frames_ stays the section number.
        frames_.push_back(std::move(placed));
    }
    contentSize_ = {width, y};
}

Point FlowLayout::targetContentOffset(Point proposed, Point) const {
    return proposed;
}

} // namespace platform::ui
