#include "platform/ui/Layer.h"

#include "platform/ui/View.h"

namespace platform::ui {

Layer::~Layer() {
    if (mask_ && mask_->maskedView_ == &owner_) {
        mask_->maskedView_ = nullptr;
    }
}

void Layer::changed() {
    owner_.setNeedsDisplay();
}

void Layer::setCornerRadius(double r) {
    cornerRadius_ = r;
    changed();
}

void Layer::setBorderWidth(double w) {
    borderWidth_ = w;
    changed();
}

void Layer::setBorderColor(const Color& c) {
    borderColor_ = c;
    changed();
}

bool Layer::masksToBounds() const {
    return owner_.clipsToBounds();
}

void Layer::setMasksToBounds(bool m) {
    owner_.setClipsToBounds(m);
}

void Layer::setShadowColor(const Color& c) {
    shadowColor_ = c;
    changed();
}

void Layer::setShadowOpacity(double o) {
    shadowOpacity_ = o;
    changed();
}

void Layer::setShadowOffset(Size s) {
    shadowOffset_ = s;
    changed();
}

void Layer::setShadowRadius(double r) {
    shadowRadius_ = r;
    changed();
}

void Layer::setGradient(std::optional<LayerGradient> g) {
    gradient_ = std::move(g);
    changed();
}

void Layer::setMask(std::shared_ptr<View> mask) {
    if (mask_ && mask_->maskedView_ == &owner_) {
        mask_->maskedView_ = nullptr;
    }
    mask_ = std::move(mask);
    if (mask_) {
        mask_->maskedView_ = &owner_;
    }
    changed();
}

} // namespace platform::ui
