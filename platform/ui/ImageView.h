/*
 * Declares the view that displays an Image and the ways it can fit one into its bounds. The view
 * shares its pictures through Image::Ptr, and placement() is static so that the geometry can be
 * worked out without a view.
 */
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {

// ScaleToFill may distort; the two aspect modes keep proportions, and Center keeps the image's own
// size.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(Image::Ptr image);

    const Image::Ptr& image() const { return image_; }
    void setImage(Image::Ptr image);
    const Image::Ptr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(Image::Ptr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m);
    // Template images are drawn in this colour when set.
    const std::optional<Color>& tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> c);

    // The image's size in points whatever is available, or an empty size without an image.
    Size sizeThatFits(Size available) const override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

    // Where an image of `imageSize` goes in `box` under `mode`.
    static Rect placement(Size imageSize, const Rect& box, ContentMode mode);

private:
    Image::Ptr image_;
    Image::Ptr highlightedImage_;
    bool highlighted_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    // Unset, a template image falls back to system blue and others keep their colours.
    std::optional<Color> tint_;
};

} // namespace platform::ui
