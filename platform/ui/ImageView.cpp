/*
 * Shows one of two pictures, plain or highlighted, placed in the view by its content mode and
 * tinted where needed. Setters store a value and ask for a redraw; the choice of picture, tint and
 * place is made afresh in draw().
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace platform::ui {

ImageView::ImageView() {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(Image::Ptr image) : ImageView() {
    image_ = std::move(image);
    // Only this constructor sizes the view to its picture; setImage() leaves the frame alone.
    if (image_) {
        setFrame({{0, 0}, image_->size()});
    }
}

void ImageView::setImage(Image::Ptr image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(Image::Ptr image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
    highlighted_ = h;
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode m) {
    contentMode_ = m;
    setNeedsDisplay();
}

void ImageView::setTintColor(std::optional<Color> c) {
    tint_ = c;
    setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size) const {
    return image_ ? image_->size() : Size{};
}

Rect ImageView::placement(Size imageSize, const Rect& box, ContentMode mode) {
    // An empty image also takes the whole box, which keeps the divisions below from dividing by
    // zero.
    if (mode == ContentMode::ScaleToFill || imageSize.width <= 0 || imageSize.height <= 0) {
        return box;
    }
    double sx = box.width() / imageSize.width;
    double sy = box.height() / imageSize.height;
    double s = 1;
    if (mode == ContentMode::ScaleAspectFit) {
        s = std::min(sx, sy);
    } else if (mode == ContentMode::ScaleAspectFill) {
        // For a 100 x 50 image in a 200 x 200 box, fit takes scale 2 (200 x 100, 50 down) and fill
        // takes 4 (400 x 200, starting 100 left of the box).
        s = std::max(sx, sy);
    }
    Size fitted{imageSize.width * s, imageSize.height * s};
    return {box.midX() - fitted.width / 2, box.midY() - fitted.height / 2, fitted.width,
            fitted.height};
}

void ImageView::draw(GraphicsContext& ctx, const Rect& rect) {
    // Without a highlighted picture, a highlighted view keeps showing the normal one.
    const Image::Ptr& shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    if (!shown) {
        return;
    }
    std::optional<Color> tint = tint_;
    if (!tint && shown->isTemplate()) {
        tint = Color::systemBlue();
    }
    Image::Ptr painted = tint ? shown->tinted(*tint) : shown;
    ctx.drawImage(*painted, placement(painted->size(), rect, contentMode_));
}

} // namespace platform::ui
