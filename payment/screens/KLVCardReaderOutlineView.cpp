/*
 * Draws a simple outline for each kind of card reader and decides which picture the screen gets.
 * makeCardReaderPicture asks the installed factory first and falls back to the outline view. The
 * view's setters store their state and pass through record(), which logs the call and asks for a
 * redraw; draw() then works from the stored flags alone.
 */
#include "payment/screens/KLVCardReaderOutlineView.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace payment {

using platform::ui::Color;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

const Color kPlugged = Color::rgb(0.2, 0.24, 0.3);
const Color kUnplugged = Color::white(0.7);
const Color kWarning = Color::rgb(0.85, 0.2, 0.15);
const double kStroke = 3;

// Guards the installed factory; hold it for each access to installedFactory().
std::mutex factoryMutex;
KLVCardReaderPictureFactory& installedFactory() {
    // A local static is built on first use, so a factory can be installed even while other globals
    // are still being initialised.
    static KLVCardReaderPictureFactory factory;
    return factory;
}

// A terminal: body, display and a 3 x 4 key grid; the Air reader without a cable.
void drawPinDevice(platform::ui::GraphicsContext& ctx, const Rect& body, const Color& c,
                   bool cable) {
    ctx.strokeRect(body, c, kStroke, 12);
    Rect display{body.x() + 12, body.y() + 14, body.width() - 24, body.height() * 0.3};
    ctx.strokeRect(display, c, kStroke - 1, 4);
    double keyTop = display.maxY() + 14;
    // The keys fill what is left inside 12-point margins, with gaps of 8 across and 6 down. A body
    // of 112 by 170 has its display end at 65 and its keys start at 79, each 24 wide and 15.25
    // high, so the last row ends at 158, 12 above the bottom.
    double keyW = (body.width() - 24 - 2 * 8) / 3;
    double keyH = (body.maxY() - 12 - keyTop - 3 * 6) / 4;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            ctx.fillRect({body.x() + 12 + col * (keyW + 8), keyTop + row * (keyH + 6), keyW, keyH},
                         c, 3);
        }
    }
    if (cable) {
        Point from{body.midX(), body.maxY()};
        ctx.line(from, {from.x, from.y + 18}, c, kStroke);
    }
}

// The audio smart-card reader: a small box with a card slot and its jack plug.
void drawDatecs(platform::ui::GraphicsContext& ctx, const Rect& area, const Color& c) {
    Rect box{area.midX() - area.width() * 0.3, area.midY() - area.height() * 0.2,
             area.width() * 0.6, area.height() * 0.4};
    ctx.strokeRect(box, c, kStroke, 8);
    ctx.line({box.x() + 14, box.y() + 16}, {box.maxX() - 14, box.y() + 16}, c, kStroke);
    ctx.line({box.midX(), box.maxY()}, {box.midX(), box.maxY() + 20}, c, kStroke + 3);
}

// The jack alone: a plug waiting for a reader.
void drawJack(platform::ui::GraphicsContext& ctx, const Rect& area, const Color& c) {
    // In an area with sides of 200 the plug runs from 50 to 140, and the 20-point ring hangs from
    // its lower end.
    double x = area.midX();
    ctx.line({x, area.y() + area.height() * 0.25}, {x, area.y() + area.height() * 0.7}, c,
             kStroke + 3);
    ctx.strokeRect({x - 10, area.y() + area.height() * 0.7, 20, 20}, c, kStroke, 10);
}

// No reader known: an empty reader outline with a card slot.
void drawUndetected(platform::ui::GraphicsContext& ctx, const Rect& area, const Color& c) {
    Rect box{area.midX() - area.width() * 0.25, area.midY() - area.height() * 0.3,
             area.width() * 0.5, area.height() * 0.6};
    ctx.strokeRect(box, c, kStroke, 10);
    ctx.line({box.x() + 16, box.y() + 20}, {box.maxX() - 16, box.y() + 20}, c, kStroke);
}

} // namespace

void setCardReaderPictureFactory(KLVCardReaderPictureFactory factory) {
    std::lock_guard lock(factoryMutex);
    installedFactory() = std::move(factory);
}

KLVCardReaderAnimationView::Ptr makeCardReaderPicture(KLVCardReaderPictureKind kind,
                                                      const Rect& frame) {
    // The factory is copied under the lock and called after it is released. The mutex is not
    // recursive, so a factory that itself called one of these two functions would otherwise block
    // forever.
    KLVCardReaderPictureFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = installedFactory();
    }
    if (factory) {
        // A factory may return null for a kind it does not picture; the outline is used then.
        if (auto made = factory(kind, frame)) {
            return made;
        }
    }
    return platform::ui::make<KLVCardReaderOutlineView>(kind, frame);
}

KLVCardReaderOutlineView::KLVCardReaderOutlineView(KLVCardReaderPictureKind kind, const Rect& frame)
    : KLVCardReaderAnimationView(), kind_(kind) {
    setFrame(frame);
    setBackgroundColor(Color::clear());
}

// Every setter ends here, so each call leaves an entry in order and triggers a redraw, even when
// nothing visible changed.
void KLVCardReaderOutlineView::record(std::string call) {
    calls_.push_back(std::move(call));
    setNeedsDisplay();
}

void KLVCardReaderOutlineView::startAnimation() {
    animating_ = true;
    record("startAnimation");
}
void KLVCardReaderOutlineView::stopAnimation() {
    animating_ = false;
    record("stopAnimation");
}
void KLVCardReaderOutlineView::resetAnimation() {
    // Leaves the same flag as stopAnimation; only the log tells the two apart.
    animating_ = false;
    record("resetAnimation");
}
void KLVCardReaderOutlineView::restartAnimationAfterBackgroundIfNeeded() {
    // Only logged: animating_ keeps its value.
    record("restartAnimationAfterBackgroundIfNeeded");
}
void KLVCardReaderOutlineView::showActivityIndicator() {
    activity_ = true;
    record("showActivityIndicator");
}
void KLVCardReaderOutlineView::hideActivityIndicator() {
    activity_ = false;
    record("hideActivityIndicator");
}
void KLVCardReaderOutlineView::setReaderIsUnplugged(bool unplugged) {
    unplugged_ = unplugged;
    record(std::string("setReaderIsUnplugged:") + (unplugged ? "1" : "0"));
}
void KLVCardReaderOutlineView::setCheckoutIsInProgress(bool inProgress) {
    inProgress_ = inProgress;
    record(std::string("setCheckoutIsInProgress:") + (inProgress ? "1" : "0"));
}
void KLVCardReaderOutlineView::setInterfaceOrientation(int orientation) {
    record("setInterfaceOrientation:" + std::to_string(orientation));
}
void KLVCardReaderOutlineView::setShouldDisplayBatteryWarning(bool warn) {
    batteryWarning_ = warn;
    record(std::string("setShouldDisplayBatteryWarning:") + (warn ? "1" : "0"));
}
void KLVCardReaderOutlineView::setTransactionProgressAnimation(
    std::shared_ptr<KLVJSTransactionProgressAnimation> a) {
    animation_ = std::move(a);
    // Reads animation_, not the parameter, which is empty after the move.
    record(std::string("setTransactionProgressAnimation:") + (animation_ ? "1" : "0"));
}
void KLVCardReaderOutlineView::startTransactionProgressAnimation() {
    record("startTransactionProgressAnimation");
}
void KLVCardReaderOutlineView::showOverlayImageWithURLString(const std::string& urlString) {
    record("showOverlayImageWithURLString:" + urlString);
}

void KLVCardReaderOutlineView::draw(platform::ui::GraphicsContext& ctx, const Rect&) {
    auto b = bounds();
    // The picture is a centred square, 80% of the shorter side: a view of 300 by 250 gives a
    // 200-point square at (50, 25).
    double side = std::min(b.width(), b.height()) * 0.8;
    Rect area{b.midX() - side / 2, b.midY() - side / 2, side, side};
    Color c = unplugged_ ? kUnplugged : kPlugged;
    // There is no default, so a new kind needs its own case or no outline is drawn for it.
    switch (kind_) {
    case KLVCardReaderPictureKind::PinPlus:
    case KLVCardReaderPictureKind::Bluepad:
        // The body takes 85% of the height, which leaves room for the cable: at 200 points, 30
        // remain for its 18.
        drawPinDevice(ctx, {area.midX() - side * 0.28, area.y(), side * 0.56, side * 0.85}, c,
                      kind_ == KLVCardReaderPictureKind::PinPlus);
        break;
    case KLVCardReaderPictureKind::Datecs:
        drawDatecs(ctx, area, c);
        break;
    case KLVCardReaderPictureKind::Jack:
        drawJack(ctx, area, c);
        break;
    case KLVCardReaderPictureKind::UndetectedReader:
        drawUndetected(ctx, area, c);
        break;
    }
    // The flag is stored for every kind, but the badge appears on PIN devices only.
    if (batteryWarning_ && isPinDevicePicture()) {
        ctx.fillRect({area.maxX() - 36, area.y(), 30, 12}, kWarning, 2);
    }
    if (activity_) {
        ctx.strokeRect({b.midX() - 8, area.maxY() - 4, 16, 16}, c, 2, 8);
    }
}

} // namespace payment
