/*
 * Declares the fallback reader picture, which also serves as a recorder: the commands inherited
 * from the animation view update flags and append to a call log, and the accessors let a caller
 * read both. Queries such as kind() are const and leave no entry.
 */
#pragma once

#include "payment/screens/KLVCardReaderAnimationView.h"

#include <string>
#include <vector>

namespace payment {

// The plain reader picture: the outline of the reader of its kind, drawn in one colour, and a
// record of every call the screen made, in order ("startAnimation",
// "setReaderIsUnplugged:1", "showOverlayImageWithURLString:<url>", ...).
class KLVCardReaderOutlineView final : public KLVCardReaderAnimationView {
public:
    KLVCardReaderOutlineView(KLVCardReaderPictureKind kind, const platform::ui::Rect& frame);

    KLVCardReaderPictureKind kind() const override { return kind_; }
    void startAnimation() override;
    void stopAnimation() override;
    void resetAnimation() override;
    void restartAnimationAfterBackgroundIfNeeded() override;
    void showActivityIndicator() override;
    void hideActivityIndicator() override;
    void setReaderIsUnplugged(bool unplugged) override;
    void setCheckoutIsInProgress(bool inProgress) override;
    void setInterfaceOrientation(int orientation) override;
    void setShouldDisplayBatteryWarning(bool warn) override;
    void
    setTransactionProgressAnimation(std::shared_ptr<KLVJSTransactionProgressAnimation> a) override;
    // False even while an animation is held; hasTransactionProgressAnimation reports only whether
    // the last one set was non-null.
    bool supportsTransactionProgressAnimation() const override { return false; }
    bool hasTransactionProgressAnimation() const override { return animation_ != nullptr; }
    void startTransactionProgressAnimation() override;
    void showOverlayImageWithURLString(const std::string& urlString) override;

    // A reference to the live log: it grows with later commands, which may invalidate iterators,
    // so copy it to compare before and after.
    const std::vector<std::string>& calls() const { return calls_; }
    // Set by startAnimation and cleared by stopAnimation and resetAnimation. The drawing does not
    // depend on it, so the picture itself stays still.
    bool isAnimating() const { return animating_; }
    bool isShowingActivityIndicator() const { return activity_; }
    bool readerIsUnplugged() const { return unplugged_; }
    bool checkoutIsInProgress() const { return inProgress_; }
    bool shouldDisplayBatteryWarning() const { return batteryWarning_; }

    // Repaints the whole picture from bounds(), whatever rect is passed.
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;

private:
    void record(std::string call);

    KLVCardReaderPictureKind kind_;
    // Never trimmed, so it holds the calls of the view's whole life.
    std::vector<std::string> calls_;
    std::shared_ptr<KLVJSTransactionProgressAnimation> animation_;
    bool animating_ = false;
    bool activity_ = false;
    bool unplugged_ = false;
    bool inProgress_ = false;
    bool batteryWarning_ = false;
};

} // namespace payment
