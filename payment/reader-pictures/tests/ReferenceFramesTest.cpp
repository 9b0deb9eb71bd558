/*
 * Renders reader pictures at fixed moments and compares each snapshot with a stored reference
 * image. A table pairs a name and a time with a function that builds the view. The loop sets up a
 * fresh fixture, calls that function, puts the view in the headless window and advances virtual
 * time before the snapshot. The same moment is therefore reached on each run.
 */
#include "payment/reader-pictures/KLVCardReaderAnimationBluepadView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationDatecsView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationInformationView.h"
#include "payment/reader-pictures/tests/ReaderPictureFixture.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <functional>

namespace payment {
namespace {

using platform::ui::Rect;

// The view is built through a function because it must be created after the fixture has set the
// status. The time is in seconds of virtual time, and the name also selects the reference file.
struct Frame {
    std::string name;
    std::function<KLVCardReaderAnimationView::Ptr()> make;
    double at;
};

std::function<KLVCardReaderAnimationView::Ptr()> playing(const std::string& type,
                                                         std::vector<std::string> options) {
    return [type, options] {
        auto view = KLVCardReaderAnimationView::create<KLVCardReaderAnimationBluepadView>(
            Rect(0, 0, 320, 400));
        auto record = std::make_shared<KLVJSTransactionProgressAnimation>();
        record->setType(type);
        record->setOptionsArray(options);
        // Layout comes before the animation is set, so the driver joins pictures that are already
        // in place.
        view->layoutIfNeeded();
        view->setAnimation(record);
        view->startAnimation();
        return view;
    };
}

// Pictures at chosen moments of their animations, on a tall phone.
TEST(ReferenceFramesTest, FramesAtPhaseBoundariesMatchTheirReferences) {
    platform::ui::test::pinTestFonts();
    const std::vector<Frame> frames = {
        {"insertion-tap-pressed", playing("card_insertion", {"tap"}), 1.1},
        {"insertion-tap-lights", playing("card_insertion", {"tap"}), 1.75},
        {"insertion-swipe-across", playing("card_insertion", {"swipe"}), 0.75},
        {"processing-pulse", playing("processing", {"tap"}), 0.8},
        {"pin-entry-four-stars", playing("pin_entry", {}), 2.1},
        {"collision-apart", playing("card_collision", {}), 1.3},
        {"double-tap-pressed", playing("double_tap", {}), 6.0},
        {"datecs-inserted",
         [] {
             auto view = KLVCardReaderAnimationView::create<KLVCardReaderAnimationDatecsView>(
                 Rect(0, 0, 320, 400));
             view->startAnimation();
             return view;
         },
         1.0},
        {"information-undetected",
         [] {
             auto view = KLVCardReaderAnimationInformationView::
                 animationInformationViewForUndetectedReader();
             view->setFrame(Rect(0, 0, 320, 400));
             return view;
         },
         0},
    };
    for (const auto& frame : frames) {
        test::ReaderPictureFixture fixture;
        // Set before the view is made, since the Bluetooth reader's picture depends on the type at
        // creation.
        fixture.readerType = KLVBluetoothReaderTypeAirLite;
        auto view = frame.make();
        // An opaque white ground keeps transparent areas from affecting the comparison.
        view->setBackgroundColor(platform::ui::Color::white(1));
        fixture.host.window().addSubview(view);
        fixture.advance(frame.at);
        std::string name = "payment/reader-pictures/tests/references/" + frame.name + ".png";
        EXPECT_TRUE(platform::ui::test::matchesReference(fixture.host.snapshotPNG(*view), name))
            << name;
    }
}

} // namespace
} // namespace payment
