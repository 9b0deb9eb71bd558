#pragma once

#include "payment/model/Value.h"
#include "payment/screens/ZUDSignatureRecording.h"
#include "payment/screens/ZUDSignatureRecordingViewDelegate.h"
#include "payment/screens/ZUDSignatureVertexBuffer.h"
#include "platform/ui/Color.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace payment {

// The signature pad: draws the customer's strokes as triangle strips whose width follows the
// finger's speed (darker when slow and thin, brighter when fast and thick) with small filled
// ellipses for taps, and records every stroke as timed points for the back end.
class ZUDSignatureRecordingView : public platform::ui::View,
                                  public platform::ui::GestureRecognizerDelegate {
public:
    static constexpr float initialPenThickness = 0.003f;
    static constexpr double dotThickness = -0.00875;
    static constexpr double clearingSeconds = 0.25;
    using RandomSource = std::function<uint32_t()>;

    ZUDSignatureRecordingView();
    explicit ZUDSignatureRecordingView(const platform::ui::Rect& frame);

    void setSignatureDelegate(std::weak_ptr<ZUDSignatureRecordingViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const platform::ui::Color& baseStrokeColor() const { return baseStrokeColor_; }
    void setBaseStrokeColor(const platform::ui::Color& color) { baseStrokeColor_ = color; }
    // A control lying over the pad; taps on it never draw a dot.
    void setTapTargetClear(std::weak_ptr<platform::ui::View> view) {
        tapTargetClear_ = std::move(view);
    }
    unsigned numberOfTries() const { return recording_.numberOfTries(); }
    void setNumberOfTries(unsigned tries) { recording_.setNumberOfTries(tries); }
    double timeIntervalSpent() const { return recording_.timeIntervalSpent(); }
    // Where the dot radii come from; the process's generator unless a test seeds its own.
    void setRandomSource(RandomSource source) { random_ = std::move(source); }

    // Erases drawing and recording and starts a new try; animated, the superview dissolves.
    void clearSignatureAnimated(bool animated);
    bool isSignatureTooLong() const { return recording_.isTooLong(); }
    // The colour of a stroke of width `thickness` (normalised units) as r, g, b.
    std::array<float, 3> strokeColorForThickness(double thickness) const;
    // The signature record; with `image`, also what the pad shows.
    Json signatureAndImage(platform::ui::Image::Ptr* image);
    static platform::ui::Image::Ptr
    imageOfSize(platform::ui::Size size, double scale,
                const std::function<void(platform::ui::GraphicsContext&)>& rendering);

    // The drawing state, as the strips are drawn.
    const ZUDSignatureVertexBuffer& vertexBuffer() const { return strokes_; }
    const ZUDSignatureVertexBuffer& dotsBuffer() const { return dots_; }
    float penThickness() const { return penThickness_; }
    const ZUDSignatureRecording& recording() const { return recording_; }

    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;
    bool shouldReceiveTouch(platform::ui::GestureRecognizer& recognizer,
                            const platform::ui::Touch& touch) override;

    void tap(platform::ui::GestureRecognizer& recognizer);
    void longPress(platform::ui::GestureRecognizer& recognizer);
    void pan(platform::ui::GestureRecognizer& recognizer);

private:
    void setupView();
    ZUDSignaturePoint vertexAt(platform::ui::Point location,
                               const std::array<float, 3>& color) const;
    void addTriangleStripPoints(const ZUDSignaturePoint& previous, const ZUDSignaturePoint& next);
    void updatePenThickness(platform::ui::GestureRecognizer& recognizer);
    void panChanged(platform::ui::Point location, float distance);
    void drawInterpolated(platform::ui::Point mid, float distance);
    void addDot(platform::ui::Point location);
    void startNewSegment();
    void appendToSegment(platform::ui::Point location);
    void endSegment();

    std::weak_ptr<ZUDSignatureRecordingViewDelegate> delegate_;
    platform::ui::Color baseStrokeColor_ = platform::ui::Color::blue();
    std::weak_ptr<platform::ui::View> tapTargetClear_;
    std::shared_ptr<platform::ui::GestureRecognizer> tapRecognizer_;
    RandomSource random_;
    ZUDSignatureRecording recording_;
    ZUDSignatureVertexBuffer strokes_;
    ZUDSignatureVertexBuffer dots_;
    float penThickness_ = initialPenThickness;
    float previousThickness_ = initialPenThickness;
    platform::ui::Point previousPoint_{-100, -100};
    platform::ui::Point previousMidPoint_;
    ZUDSignaturePoint previousVertex_{};
};

} // namespace payment
