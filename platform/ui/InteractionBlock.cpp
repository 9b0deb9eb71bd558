/*
 * Begins and ends periods without input, for the application or for one view. The factories switch
 * input off and note what must be undone; release() undoes it, and both the destructor and move
 * assignment go through it.
 */
#include "platform/ui/InteractionBlock.h"

#include "platform/ui/Application.h"

#include <utility>

namespace platform::ui {

InteractionBlock InteractionBlock::application() {
    InteractionBlock block;
    Application::beginIgnoringInteraction();
    block.kind_ = Kind::Application;
    return block;
}

InteractionBlock InteractionBlock::view(const View::Ptr& view) {
    InteractionBlock block;
    // No view gives a block that holds nothing, so releasing it does nothing.
    if (!view) {
        return block;
    }
    block.kind_ = Kind::View;
    block.view_ = view;
    block.viewWasEnabled_ = view->isUserInteractionEnabled();
    view->setUserInteractionEnabled(false);
    return block;
}

InteractionBlock::~InteractionBlock() {
    release();
}

// The source is left at Kind::None, so its destructor does not end the block that moved here.
InteractionBlock::InteractionBlock(InteractionBlock&& other) noexcept
    : kind_(std::exchange(other.kind_, Kind::None)), view_(std::move(other.view_)),
      viewWasEnabled_(other.viewWasEnabled_) {}

InteractionBlock& InteractionBlock::operator=(InteractionBlock&& other) noexcept {
    if (this != &other) {
        // The block held so far must end before its record is overwritten, or its input would stay
        // off.
        release();
        kind_ = std::exchange(other.kind_, Kind::None);
        view_ = std::move(other.view_);
        viewWasEnabled_ = other.viewWasEnabled_;
    }
    return *this;
}

void InteractionBlock::release() {
    // The kind is cleared before the work, which makes a second release() a no-op. A view that is
    // already gone needs nothing restored.
    switch (std::exchange(kind_, Kind::None)) {
    case Kind::Application:
        Application::endIgnoringInteraction();
        break;
    case Kind::View:
        if (auto v = view_.lock()) {
            v->setUserInteractionEnabled(viewWasEnabled_);
        }
        view_.reset();
        break;
    case Kind::None:
        break;
    }
}

} // namespace platform::ui
