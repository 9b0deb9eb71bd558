/*
 * Turns pan, tap and long-press gestures into vertices to draw and timed points to record. A pan
 * sets the pen width from the finger's speed, adds edge vertices to the strokes strip and hands
 * new locations to recording_; a tap fills a strip of its own and records a one-point stroke. The
 * last location, midpoint, vertex and width carry over between pan callbacks, so a stroke has to
 * run Began, Changed, Ended. Events that recording_ returns go on to the delegate, and draw()
 * paints both strips, the dots last.
 */
#include "payment/screens/ZUDSignatureRecordingView.h"

#include "payment/screens/ZUDSignatureStripDrawing.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/LongPressGesture.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PanGesture.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace payment {

namespace ui = platform::ui;

namespace {

constexpr std::array<float, 3> white = {1, 1, 1};
constexpr double pi = 3.141592653589793;

platform::TimePoint now() {
    // Stroke starts, points and stroke ends are all stamped from this one clock, so their times
    // can be compared.
    return platform::mainQueue().clock().now();
}

ZUDSignatureRecordingView::RandomSource processRandomSource() {
    // The generator sits behind a shared pointer because copying a std::function copies its
    // target: copies of the source then draw from one sequence instead of each repeating the same
    // numbers.
    auto generator = std::make_shared<std::mt19937>(std::random_device{}());
    return [generator] {
        return static_cast<uint32_t>((*generator)());
    };
}

} // namespace

ZUDSignatureRecordingView::ZUDSignatureRecordingView() {
    setupView();
}

ZUDSignatureRecordingView::ZUDSignatureRecordingView(const ui::Rect& frame) : View(frame) {
    setupView();
}

// Both constructors end here. The gesture handlers capture a plain this, so no recognizer may fire
// once the view is gone. tapRecognizer_ is kept as a member so that shouldReceiveTouch() can tell
// it from the other two.
void ZUDSignatureRecordingView::setupView() {
    setNumberOfTries(0);
    clearSignatureAnimated(false);
    baseStrokeColor_ = ui::Color::blue();
    random_ = processRandomSource();
    auto pan = std::make_shared<ui::PanGesture>([this](ui::GestureRecognizer& r) { this->pan(r); });
    addGestureRecognizer(pan);
    tapRecognizer_ =
        std::make_shared<ui::TapGesture>([this](ui::GestureRecognizer& r) { this->tap(r); });
    tapRecognizer_->setDelegate(this);
    addGestureRecognizer(tapRecognizer_);
    addGestureRecognizer(std::make_shared<ui::LongPressGesture>(
        [this](ui::GestureRecognizer& r) { this->longPress(r); }));
    setUserInteractionEnabled(true);
}

// The factor runs linearly from 0.875 at thickness 0.0075 to 1.125 at 0.025, the range
// updatePenThickness() aims at. Values outside are not clamped: dotThickness, -0.00875, gives
// about 0.643, so dots come out darker than strokes of those widths. Components may exceed 1 here
// and are cut when painted.
std::array<float, 3> ZUDSignatureRecordingView::strokeColorForThickness(double thickness) const {
    // Hue and saturation stay, so scaling the brightness scales every component alike.
    double factor = 1 + 0.25 * (0.5 - ((thickness - 0.0075) / -0.0175 + 1));
    return {static_cast<float>(baseStrokeColor_.r * factor),
            static_cast<float>(baseStrokeColor_.g * factor),
            static_cast<float>(baseStrokeColor_.b * factor)};
}

// Maps view points to a square from -1 to 1 with y pointing up: in a 200 by 100 view, (50, 25)
// becomes (-0.5, 0.5). A side of zero length yields 0 instead of a division by zero.
ZUDSignaturePoint ZUDSignatureRecordingView::vertexAt(ui::Point location,
                                                      const std::array<float, 3>& color) const {
    const ui::Rect& b = bounds();
    double x = b.width() > 0 ? 2 * location.x / b.width() - 1 : 0;
    double y = b.height() > 0 ? -(2 * location.y / b.height() - 1) : 0;
    return {{static_cast<float>(x), static_cast<float>(y), 0}, {color[0], color[1], color[2]}};
}

void ZUDSignatureRecordingView::addTriangleStripPoints(const ZUDSignaturePoint& previous,
                                                       const ZUDSignaturePoint& next) {
    float dx = next.vertex[0] - previous.vertex[0];
    float dy = next.vertex[1] - previous.vertex[1];
    float length = std::sqrt(dx * dx + dy * dy);
    // A step without direction has no edge: both vertices fall on the point.
    float scale = length > 0 ? (penThickness_ / 2) / length : 0;
    float px = dy * scale;
    float py = -dx * scale;
    ZUDSignaturePoint plus = next;
    plus.vertex[0] += px;
    plus.vertex[1] += py;
    ZUDSignaturePoint minus = next;
    minus.vertex[0] -= px;
    minus.vertex[1] -= py;
    strokes_.append(plus);
    strokes_.append(minus);
}

// Maps speeds of 20 to 3000 linearly to widths of 0.0075 to 0.025, then goes halfway from the
// current width to that target, which evens out jumps in speed. At 1510 the target is 0.01625, so
// a pen at 0.00525 goes to 0.01075. A recognizer that is not a pan counts as slowest.
void ZUDSignatureRecordingView::updatePenThickness(ui::GestureRecognizer& recognizer) {
    auto* panGesture = dynamic_cast<ui::PanGesture*>(&recognizer);
    ui::Point velocity = panGesture ? panGesture->velocityIn(this) : ui::Point{};
    float vx = static_cast<float>(velocity.x);
    float vy = static_cast<float>(velocity.y);
    float root = std::sqrt(vx * vx + vy * vy);
    // An infinite or undefined speed falls back to the slowest; otherwise penThickness_, which
    // feeds on its own last value, could turn into NaN and stay so.
    float speed = std::isfinite(root) ? std::trunc(std::min(root, 1e9f)) : 20.0f;
    speed = std::max(std::min(speed, 3000.0f), 20.0f);
    float target = ((speed - 20) / 2980) * 0.0175f + 0.0075f;
    penThickness_ = 0.5f * penThickness_ + 0.5f * target;
}

void ZUDSignatureRecordingView::pan(ui::GestureRecognizer& recognizer) {
    updatePenThickness(recognizer);
    ui::Point location = recognizer.locationIn(this);
    float distance = 0;
    // The initial x of -100 means that no location is known yet, and distance then stays 0.
    if (previousPoint_.x > 0) {
        float dx = static_cast<float>(location.x - previousPoint_.x);
        float dy = static_cast<float>(location.y - previousPoint_.y);
        distance = std::sqrt(dx * dx + dy * dy);
    }
    switch (recognizer.state()) {
    case ui::GestureState::Began:
        previousPoint_ = location;
        previousMidPoint_ = location;
        previousVertex_ = vertexAt(location, white);
        previousThickness_ = penThickness_;
        // Doubling the first and last vertex of a stroke collapses the triangles that bridge two
        // strokes in the shared strip to zero area, so nothing is painted across the gap.
        strokes_.append(previousVertex_);
        strokes_.append(previousVertex_);
        startNewSegment();
        appendToSegment(location);
        break;
    case ui::GestureState::Changed:
        panChanged(location, distance);
        break;
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
        previousVertex_ = vertexAt(location, white);
        strokes_.append(previousVertex_);
        strokes_.append(previousVertex_);
        // A finger lifted where it last moved has had that point recorded already.
        if (distance > 0) {
            appendToSegment(location);
        }
        // Comes last, since it may wipe the strip and the recording that this stroke was just
        // added to.
        endSegment();
        break;
    default:
        break;
    }
    setNeedsDisplay();
}

// Moves longer than 3 are curved, those above 1 and up to 3 get one straight piece, and shorter
// ones draw nothing, though a move above 0 is still recorded.
void ZUDSignatureRecordingView::panChanged(ui::Point location, float distance) {
    ui::Point mid{(location.x + previousPoint_.x) / 2, (location.y + previousPoint_.y) / 2};
    if (distance > 3) {
        drawInterpolated(mid, distance);
    } else if (distance > 1) {
        ZUDSignaturePoint next = vertexAt(location, strokeColorForThickness(penThickness_));
        addTriangleStripPoints(previousVertex_, next);
        previousVertex_ = next;
        previousThickness_ = penThickness_;
    }
    // These may change only now: drawInterpolated() needs the old location as its control point
    // and the old midpoint as its start.
    previousPoint_ = location;
    previousMidPoint_ = mid;
    if (distance > 0) {
        appendToSegment(location);
    }
}

// A quadratic curve from the previous midpoint, pulled toward the previous location, heading
// for the new midpoint, with the width easing from the last drawn one to the new one.
void ZUDSignatureRecordingView::drawInterpolated(ui::Point mid, float distance) {
    // The caller's distance above 3 guarantees at least two pieces, so nothing below divides by
    // zero: 3.2 gives 2 and 10.7 gives 6.
    int segments = static_cast<int>(std::trunc(distance) / 1.5);
    float start = previousThickness_;
    float end = penThickness_;
    previousThickness_ = end;
    for (int i = 0; i < segments; ++i) {
        // u stops short of 1, so the new midpoint is left for a following curve to start from.
        // With 4 pieces from 0.01 to 0.02 the widths are 0.01, 0.0125, 0.015 and 0.0175, and the
        // last one stays in penThickness_ as the base for the next smoothing.
        penThickness_ = start + ((end - start) / segments) * i;
        double u = static_cast<double>(i) / segments;
        double a = (1 - u) * (1 - u);
        double b = 2 * u * (1 - u);
        double c = u * u;
        ui::Point p{a * previousMidPoint_.x + b * previousPoint_.x + c * mid.x,
                    a * previousMidPoint_.y + b * previousPoint_.y + c * mid.y};
        ZUDSignaturePoint next = vertexAt(p, strokeColorForThickness(penThickness_));
        addTriangleStripPoints(previousVertex_, next);
        previousVertex_ = next;
    }
}

void ZUDSignatureRecordingView::tap(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureState::Ended) {
        ui::Point location = recognizer.locationIn(this);
        // The dot goes in before endSegment(), which erases it with the rest if the try is too
        // long.
        addDot(location);
        startNewSegment();
        appendToSegment(location);
        endSegment();
    }
    setNeedsDisplay();
}

// A filled ellipse as a fan inside the dots strip, with white separators at both ends.
void ZUDSignatureRecordingView::addDot(ui::Point location) {
    // dotThickness only picks the colour; the size comes from the current pen width.
    auto dotColor = strokeColorForThickness(dotThickness);
    ZUDSignaturePoint centreWhite = vertexAt(location, white);
    ZUDSignaturePoint centre = vertexAt(location, dotColor);
    dots_.append(centreWhite);
    dots_.append(centre);
    // Two separate draws scale twice the pen width by 0.5 to 1.4999, so dots vary in size and
    // shape. With width 0.003 and r1 = 5000, rx is 0.006.
    uint32_t r1 = random_();
    uint32_t r2 = random_();
    float rx = 2 * penThickness_ * static_cast<float>((r1 % 10000) / 10000.0 + 0.5);
    float ry = 2 * penThickness_ * static_cast<float>((r2 % 10000) / 10000.0 + 0.5);
    float angle = 0;
    // Steps of pi / 10 bring the 21st rim point back to the first and close the ellipse. Repeating
    // the centre after each rim point makes every painted triangle rim, centre, next rim.
    for (int k = 0; k <= 20; ++k) {
        ZUDSignaturePoint rim = centre;
        rim.vertex[0] = centre.vertex[0] + rx * std::cos(angle);
        rim.vertex[1] = centre.vertex[1] + ry * std::sin(angle);
        dots_.append(rim);
        dots_.append(centre);
        angle += static_cast<float>(pi / 10);
    }
    dots_.append(centreWhite);
}

// The gesture's state is not looked at, so each callback clears.
void ZUDSignatureRecordingView::longPress(ui::GestureRecognizer&) {
    clearSignatureAnimated(true);
}

void ZUDSignatureRecordingView::startNewSegment() {
    if (recording_.startStroke(now()) == ZUDSignatureRecording::Event::firstStroke) {
        if (auto delegate = delegate_.lock()) {
            delegate->signatureRecordingViewDidBeginFirstStroke(*this);
        }
    }
}

void ZUDSignatureRecordingView::appendToSegment(ui::Point location) {
    // The pad goes on drawing after this event; the clearing waits for endSegment().
    if (recording_.append(location, now()) == ZUDSignatureRecording::Event::turnedInvalid) {
        if (auto delegate = delegate_.lock()) {
            delegate->signatureRecordingViewSignatureDidTurnInvalid(*this);
        }
    }
}

void ZUDSignatureRecordingView::endSegment() {
    // The early return keeps a too-long try from being reported as an ended stroke, and the
    // delegate hears of the clearing only once it has been started.
    if (recording_.isTooLong()) {
        clearSignatureAnimated(true);
        if (auto delegate = delegate_.lock()) {
            delegate->signatureRecordingViewDidClearInvalid(*this);
        }
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->signatureRecordingViewDidEndStroke(*this, recording_.numberOfStrokes());
        recording_.markStrokeEnded(now());
    }
}

// Drops drawing and recording together so that they keep matching. Without a superview, as during
// construction, there is nothing to dissolve and the erasing runs directly. Pen width and last
// positions stay as they are, and the delegate is not told.
void ZUDSignatureRecordingView::clearSignatureAnimated(bool animated) {
    auto erase = [this] {
        strokes_.clear();
        dots_.clear();
        setNeedsDisplay();
    };
    if (animated && superview()) {
        // The erasing happens inside the transition so that the old drawing is what fades.
        View::transition(*superview(), platform::seconds(clearingSeconds),
                         ui::Transition::CrossDissolve, erase);
    } else {
        erase();
    }
    recording_.clear();
    setNeedsDisplay();
}

// Withholds touches on the visible tapTargetClear_ view from the tap recognizer only; pans and
// long presses may still start there. A target that is gone or hidden blocks nothing.
bool ZUDSignatureRecordingView::shouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                   const ui::Touch& touch) {
    if (&recognizer != tapRecognizer_.get()) {
        return true;
    }
    auto target = tapTargetClear_.lock();
    if (!target || target->isHidden()) {
        return true;
    }
    // The target's bounds are in its own coordinates and must be converted to the pad's before the
    // touch can be compared with them.
    return !target->convert(target->bounds(), this).contains(touch.locationIn(this));
}

void ZUDSignatureRecordingView::draw(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    View::draw(ctx, rect);
    ui::Size size = bounds().size;
    if (strokes_.length() >= 3) {
        drawSignatureTriangleStrip(ctx.cairo(), strokes_.data(), strokes_.length(), size);
    }
    if (dots_.length() >= 1) {
        drawSignatureTriangleStrip(ctx.cairo(), dots_.data(), dots_.length(), size);
    }
}

// The snapshot takes the window's scale, or the main screen's while the pad is in no window. A
// null `image` skips the snapshot.
Json ZUDSignatureRecordingView::signatureAndImage(ui::Image::Ptr* image) {
    if (image) {
        double scale = window() ? window()->profile().scale : ui::mainScreen().scale;
        *image = ui::Renderer::snapshot(*this, scale);
    }
    return recording_.record();
}

ui::Image::Ptr
ZUDSignatureRecordingView::imageOfSize(ui::Size size, double scale,
                                       const std::function<void(ui::GraphicsContext&)>& rendering) {
    return ui::Image::render(size, scale, rendering);
}

} // namespace payment
