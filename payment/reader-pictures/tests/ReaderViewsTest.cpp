/*
 * Tests the reader pictures through what a caller can observe: transforms, centres, images,
 * alphas, subviews and, for some shared pictures, the pixels themselves. Each test builds a
 * fixture first, because the fixture fills the shared KLVReaderPictureStatus with callbacks into
 * its own fields. The view tests then create a view, change fixture fields or view properties and
 * move virtual time forward. Changing a fixture field tells a view nothing by itself; a setter
 * that sees a real change or a posted notification has to follow. A view is declared after its
 * fixture, so it is destroyed before the old status is put back.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/reader-pictures/KLVCardReaderAnimationBluepadView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationDatecsView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationJackView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationPinPlusView.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorInsertion.h"
#include "payment/reader-pictures/tests/ReaderPictureFixture.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <unistd.h>

namespace payment {
namespace {

using platform::ui::DeviceProfile;
using platform::ui::Rect;
using View = KLVCardReaderAnimationView;

// Lives in a function so that the log sink, a lambda without captures, and the test body reach the
// same list. It outlasts a single case, so whoever counts lines has to clear it first.
std::vector<std::string>& logLines() {
    static std::vector<std::string> lines;
    return lines;
}

// Passing std::nullopt gives a record without a type, which is a different case from a record
// whose type is the empty string.
std::shared_ptr<KLVJSTransactionProgressAnimation> animation(std::optional<std::string> type) {
    auto record = std::make_shared<KLVJSTransactionProgressAnimation>();
    record->setType(type);
    return record;
}

TEST(ReaderViewsTest, TheFactoryIsExactAndLogsWhatItCannotPlay) {
    test::ReaderPictureFixture fixture;
    // The sink stays installed after this scope ends unless it is replaced, which is why the test
    // finishes by setting it to null.
    platform::setLogSink([](std::string_view line) { logLines().emplace_back(line); });
    struct Case {
        std::optional<std::string> type;
        bool made;
    };
    // Matching is exact: a capital letter, a trailing space, an empty type and a missing type are
    // each refused, with no trimming or case folding.
    const std::vector<Case> cases = {
        {"card_insertion", true},   {"processing", true},
        {"pin_entry", true},        {"double_tap", true},
        {"card_collision", true},   {"Processing", false},
        {"card_insertion ", false}, {"", false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Drops the lines of the previous case, so the count below belongs to this one: 0 lines
        // when a driver is made, 1 when it is refused.
        logLines().clear();
        auto containing = platform::ui::make<platform::ui::View>(Rect(0, 0, 100, 100));
        auto driver =
            KLVCardReaderAnimator::animatorWithContainingView(containing, animation(c.type));
        EXPECT_EQ(driver != nullptr, c.made) << c.type.value_or("(none)");
        EXPECT_EQ(logLines().size(), c.made ? 0u : 1u) << c.type.value_or("(none)");
        // A refused type must also leave the containing view untouched, so the subview count
        // separates a clean refusal from a half-built driver.
        EXPECT_EQ(containing->subviews().size(), c.made ? 1u : 0u);
    }
    logLines().clear();
    auto containing = platform::ui::make<platform::ui::View>(Rect(0, 0, 100, 100));
    // A null record takes the same route as an unknown type: no driver and one log line, not a
    // crash.
    EXPECT_FALSE(KLVCardReaderAnimator::animatorWithContainingView(containing, nullptr));
    EXPECT_EQ(logLines().size(), 1u);
    platform::setLogSink(nullptr);
}

// The content's turn towards the jack, by device and orientation (degrees; none: untouched).
TEST(ReaderViewsTest, JackAlignedPicturesTurnAsTheTableSays) {
    struct Case {
        std::string device;
        DeviceProfile profile;
        long orientation;
        std::optional<double> degrees;
    };
    // The tall phone turns by 180 in each orientation listed and the short phone is left alone,
    // while the tablet follows the orientation. Tablet value 9 has no entry, so it leaves the
    // transform as it was, unlike 0 and 1, which set a turn of 0 degrees.
    const std::vector<Case> cases = {
        {"tall phone", DeviceProfile::phone568(), 1, 180},
        {"tall phone", DeviceProfile::phone568(), 3, 180},
        {"tall phone", DeviceProfile::phone568(), 4, 180},
        {"short phone", DeviceProfile::phone480(), 2, std::nullopt},
        {"short phone", DeviceProfile::phone480(), 3, std::nullopt},
        {"tablet", DeviceProfile::tablet(), 0, 0},
        {"tablet", DeviceProfile::tablet(), 1, 0},
        {"tablet", DeviceProfile::tablet(), 2, 180},
        {"tablet", DeviceProfile::tablet(), 3, -90},
        {"tablet", DeviceProfile::tablet(), 4, 90},
        {"tablet", DeviceProfile::tablet(), 9, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device + " orientation " + std::to_string(c.orientation));
        test::ReaderPictureFixture fixture(c.profile);
        auto view = View::create<KLVCardReaderAnimationJackView>(Rect(0, 0, 300, 400));
        // A marker turn shows whether the table left the content alone.
        view->contentView()->setTransform(platform::ui::AffineTransform::scale(0.5, 0.5));
        // The setter requests the layout and layoutIfNeeded carries it out, so the transform is
        // read after both.
        view->setInterfaceOrientation(c.orientation);
        view->layoutIfNeeded();
        const auto& t = view->contentView()->transform();
        if (c.degrees) {
            EXPECT_NEAR(test::degreesOf(t), *c.degrees, 0.01);
            // A scale of 1 shows that the turn replaced the 0.5 marker. Had the turn been combined
            // with it, the angle would still match but the scale would be 0.5.
            EXPECT_NEAR(test::scaleOf(t), 1, 1e-9);
        } else {
            EXPECT_NEAR(test::scaleOf(t), 0.5, 1e-9);
        }
        // The content stays in the middle of the 300 by 400 view, at 150 and 200, whether or not
        // it was turned.
        EXPECT_EQ(view->contentView()->center().x, 150);
        EXPECT_EQ(view->contentView()->center().y, 200);
    }
}

TEST(ReaderViewsTest, TheSameOrientationRequestsNoLayoutAndPortraitTurnsBack) {
    test::ReaderPictureFixture fixture(DeviceProfile::tablet());
    auto view = View::create<KLVCardReaderAnimationJackView>(Rect(0, 0, 300, 400));
    view->setInterfaceOrientation(3);
    view->layoutIfNeeded();
    EXPECT_NEAR(test::degreesOf(view->contentView()->transform()), -90, 0.01);
    // The marker overwrites the turn of -90. If setting orientation 3 again caused a layout, the
    // table would restore the turn and the scale would be 1 instead of 0.5.
    view->contentView()->setTransform(platform::ui::AffineTransform::scale(0.5, 0.5));
    view->setInterfaceOrientation(3);
    view->layoutIfNeeded();
    EXPECT_NEAR(test::scaleOf(view->contentView()->transform()), 0.5, 1e-9);
    // Orientation 1 is a real change, so layout runs and writes a turn of 0 at scale 1. That
    // identity removes both the earlier turn and the marker.
    view->setInterfaceOrientation(1);
    view->layoutIfNeeded();
    EXPECT_TRUE(view->contentView()->transform().isIdentity());
}

TEST(ReaderViewsTest, ABaseViewHasEmptyPicturesAndZeroSizeCentresOnTheOrigin) {
    test::ReaderPictureFixture fixture;
    // No frame is given, so the view has zero size and half of its width and height is 0, which
    // puts both centres on the origin.
    auto view = View::create<View>();
    view->layoutIfNeeded();
    EXPECT_FALSE(view->readerImageView()->image());
    EXPECT_FALSE(view->cardImageView()->image());
    EXPECT_EQ(view->readerImageView()->center().x, 0);
    EXPECT_EQ(view->cardImageView()->center().y, 0);
    EXPECT_FALSE(view->supportsTransactionProgressAnimation());
    // On the base class these calls add nothing: the content still holds its two picture views
    // afterwards, with no spinner among them.
    view->startAnimation();
    view->showActivityIndicator();
    view->stopAnimation();
    EXPECT_EQ(view->contentView()->subviews().size(), 2u);
}

// Where the card's middle sits (the card hangs from three quarters down it), by device.
TEST(ReaderViewsTest, TheDatecsCardSlidesInOnceAndOutAndInOnLaterStarts) {
    struct Case {
        std::string device;
        DeviceProfile profile;
        double centre;
    };
    // With the card's height left out, the tall phone's card moves from 280 - 125 = 155 to 280.
    // The short phone starts a further 25 higher, from 290 - 25 - 125 = 140 to 290, and the tablet
    // goes from 150 to 275.
    const std::vector<Case> cases = {
        {"tall phone", DeviceProfile::phone568(), 280},
        {"short phone", DeviceProfile::phone480(), 290},
        {"tablet", DeviceProfile::tablet(), 275},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        test::ReaderPictureFixture fixture(c.profile);
        auto view = View::create<KLVCardReaderAnimationDatecsView>(Rect(0, 0, 320, 400));
        view->layoutIfNeeded();
        auto card = view->cardImageView();
        // The table gives the point three quarters down the card, but center() is at one half, so
        // the difference of a quarter of the height is subtracted from both positions.
        double hang = 0.25 * card->bounds().height();
        double out = c.centre - (c.device == "short phone" ? 25 : 0) - 125 - hang;
        double in = c.centre - hang;
        EXPECT_DOUBLE_EQ(card->center().y, out);
        view->startAnimation();
        // A second start during the first slide must neither restart it nor queue another: the
        // card is in and the view idle after 1.01 seconds.
        view->startAnimation();
        fixture.advance(1.01);
        EXPECT_TRUE(view->cardInserted());
        EXPECT_FALSE(view->isAnimating());
        EXPECT_DOUBLE_EQ(card->presentationCenter().y, in);
        // The card is already in, so this start has two parts: out in about half a second, then in
        // again over about one second. The checks fall at 0.49 and 1.51 seconds, just before the
        // turning point and just after the end, hence the tolerances.
        view->startAnimation();
        fixture.advance(0.49);
        EXPECT_NEAR(card->presentationCenter().y, out, 2);
        fixture.advance(1.02);
        EXPECT_NEAR(card->presentationCenter().y, in, 0.5);
        EXPECT_FALSE(view->isAnimating());
    }
}

TEST(ReaderViewsTest, TheJackSpinnerTakesThePicturesPlace) {
    test::ReaderPictureFixture fixture;
    auto view = View::create<KLVCardReaderAnimationJackView>(Rect(0, 0, 320, 400));
    // Hiding before anything was shown must be harmless and must not create a spinner as a side
    // effect.
    view->hideActivityIndicator();
    EXPECT_FALSE(view->readerImageView()->isHidden());
    EXPECT_FALSE(view->activityIndicator());
    view->showActivityIndicator();
    ASSERT_TRUE(view->activityIndicator());
    EXPECT_TRUE(view->activityIndicator()->isAnimating());
    EXPECT_TRUE(view->readerImageView()->isHidden());
    view->hideActivityIndicator();
    EXPECT_FALSE(view->readerImageView()->isHidden());
    // Hiding stops the spinner but keeps the object, so callers should ask isAnimating() and not
    // whether the indicator exists.
    EXPECT_FALSE(view->activityIndicator()->isAnimating());
}

TEST(ReaderViewsTest, PinPlusPictureFollowsTheConnectionState) {
    struct Case {
        bool bluetooth;
        bool poweredOn;
        bool unplugged;
        bool inProgress;
        std::string picture;
        bool overlays;
    };
    // With Bluetooth off, an unplugged reader wins over a running checkout, and a plugged one
    // needs the checkout before overlays are allowed. With Bluetooth on, missing power is shown
    // even though the reader is not unplugged, and the connected picture allows overlays without a
    // checkout.
    const std::vector<Case> cases = {
        {false, true, true, true, "payment-pinplus-unplugged", false},
        {false, true, false, true, "payment-pinplus-connected", true},
        {false, true, false, false, "payment-pinplus-plugged", false},
        {true, false, false, true, "payment-pinplus-bt-nobluetooth", false},
        {true, true, true, false, "payment-pinplus-bt-unconnected", false},
        {true, true, false, false, "payment-pinplus-bt-connected", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        test::ReaderPictureFixture fixture;
        fixture.bluetooth = c.bluetooth;
        fixture.poweredOn = c.poweredOn;
        auto view = View::create<KLVCardReaderAnimationPinPlusView>(Rect(0, 0, 320, 400));
        // Setting the opposite value first makes the next call a real change, whatever the view
        // started with. An unchanged value would be ignored and the row's picture might never be
        // chosen.
        view->setReaderIsUnplugged(!c.unplugged);
        view->setReaderIsUnplugged(c.unplugged);
        view->setCheckoutIsInProgress(c.inProgress);
        fixture.advance(0.6);
        EXPECT_EQ(view->readerImageView()->image(), kelvoSharedImageNamed(c.picture));
        EXPECT_EQ(view->canShowOverlays(), c.overlays);
    }
}

TEST(ReaderViewsTest, PinPlusRedrawsOnlyOnRealChangesAndBluetoothStateNotifications) {
    test::ReaderPictureFixture fixture;
    fixture.bluetooth = true;
    auto view = View::create<KLVCardReaderAnimationPinPlusView>(Rect(0, 0, 320, 400));
    auto connected = kelvoSharedImageNamed("payment-pinplus-bt-connected");
    EXPECT_EQ(view->readerImageView()->image(), connected);
    // The field changes behind the view's back, and false is already the view's unplugged value,
    // so neither step may cause a redraw.
    fixture.poweredOn = false;
    view->setReaderIsUnplugged(false);
    fixture.advance(0.6);
    EXPECT_EQ(view->readerImageView()->image(), connected) << "an unchanged value redraws nothing";
    // The fixture's own centre is the one stored in the status, so this post reaches the view,
    // which then asks about power again.
    fixture.notifications.post(KLVReaderBluetoothNotificationCentralDidUpdateState);
    fixture.advance(0.6);
    EXPECT_EQ(view->readerImageView()->image(),
              kelvoSharedImageNamed("payment-pinplus-bt-nobluetooth"));
}

TEST(ReaderViewsTest, BluepadPictureFollowsTheConnectNotification) {
    test::ReaderPictureFixture fixture;
    fixture.connected = false;
    fixture.readerType = KLVBluetoothReaderTypeAirLite;
    auto view = View::create<KLVCardReaderAnimationBluepadView>(Rect(0, 0, 320, 400));
    EXPECT_EQ(view->readerImageView()->image(),
              kelvoSharedImageNamed("payment-kelvoairlite-unconnected"));
    EXPECT_FALSE(view->canShowOverlays());
    // Both facts change before the post, so the picture checked afterwards proves that the reader
    // type is asked for again and not remembered from creation.
    fixture.connected = true;
    fixture.readerType = KLVBluetoothReaderTypeAir;
    fixture.notifications.post(KLVReaderBluetoothNotificationDidConnect);
    fixture.advance(0.6);
    EXPECT_EQ(view->readerImageView()->image(), kelvoSharedImageNamed("payment-kelvoair"));
    EXPECT_TRUE(view->canShowOverlays());
    view->setShouldDisplayBatteryWarning(true);
    fixture.advance(1);
    // Either no lower overlay was made or it is fully transparent; both count as not shown.
    auto lower = view->overlayImageViewLower();
    EXPECT_TRUE(!lower || lower->alpha() == 0) << "this reader has no battery picture";
}

// The pixel box of what `matches` picks inside the reader's display, in pixels.
struct PixelBox {
    // The starting values form an empty box: the first match replaces all four, and right stays -1
    // when nothing matched.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    // Edges are inclusive, so boxes that share a single pixel column and row intersect. An empty
    // box intersects nothing, because its left is larger than any real right.
    bool intersects(const PixelBox& other) const {
        return left <= other.right && other.left <= right && top <= other.bottom &&
               other.top <= bottom;
    }
};

// The display's area is given before scaling: at scale 2 it covers columns 40 to 239 and rows 44
// to 183. Pixels outside it, such as the reader's body, cannot widen the box.
template <typename Matches>
PixelBox displayBox(const platform::ui::Image& picture, Matches matches) {
    PixelBox box;
    const double scale = picture.scale();
    for (int y = static_cast<int>(22 * scale); y < static_cast<int>(92 * scale); ++y) {
        for (int x = static_cast<int>(20 * scale); x < static_cast<int>(120 * scale); ++x) {
            if (matches(picture.pixelAt(x, y))) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        }
    }
    return box;
}

// A reader that is not connected shows its name and a red cross side by side in its display:
// the cross over the name made "DEZ+" unreadable.
TEST(ReaderViewsTest, TheCrossOfAReaderNotConnectedLeavesItsNameReadable) {
    test::ReaderPictureFixture fixture;
    for (const char* name : {"payment-pinplus-unplugged", "payment-pinplus-plugged",
                             "payment-pinplus-bt-unconnected", "payment-pinplus-bt-nobluetooth",
                             "payment-kelvoair-unconnected", "payment-kelvoairlite-unconnected"}) {
        SCOPED_TRACE(name);
        auto picture = kelvoSharedImageNamed(name);
        ASSERT_TRUE(picture);
        // Requiring full opacity and strong red leaves out blended edge pixels, which could
        // otherwise count towards the wrong shape.
        auto cross = displayBox(*picture, [](platform::ui::Image::Pixel p) {
            return p.a == 255 && p.r > 150 && p.g < 90 && p.b < 90;
        });
        auto label = displayBox(*picture, [](platform::ui::Image::Pixel p) {
            return p.a == 255 && p.r < 60 && p.g < 60 && p.b < 60;
        });
        // Without these two checks a picture lacking its cross or name would pass, since an empty
        // box never intersects.
        ASSERT_GE(cross.right, 0) << "the cross is drawn";
        ASSERT_GE(label.right, 0) << "the name is drawn";
        EXPECT_FALSE(cross.intersects(label));
    }
}

TEST(ReaderViewsTest, TheBatteryWarningShowsOnlyOverConnectedPictures) {
    test::ReaderPictureFixture fixture;
    fixture.bluetooth = false;
    auto view = View::create<KLVCardReaderAnimationPinPlusView>(Rect(0, 0, 320, 400));
    view->setReaderIsUnplugged(true);
    // The request is made while the unplugged picture is showing. It is remembered, and the
    // warning appears later without being asked for again.
    view->setShouldDisplayBatteryWarning(true);
    fixture.advance(1);
    auto lower = view->overlayImageViewLower();
    EXPECT_TRUE(!lower || lower->alpha() == 0);
    view->setReaderIsUnplugged(false);
    view->setCheckoutIsInProgress(true);
    // At 0.4 seconds the warning is still fading in, so its alpha lies strictly between the ends;
    // by 0.8 seconds it is 1.
    fixture.advance(0.4);
    lower = view->overlayImageViewLower();
    ASSERT_TRUE(lower);
    EXPECT_GT(lower->presentationAlpha(), 0.1);
    EXPECT_LT(lower->presentationAlpha(), 0.9);
    fixture.advance(0.4);
    EXPECT_EQ(lower->presentationAlpha(), 1);
    EXPECT_EQ(lower->image(), kelvoSharedImageNamed("payment-pinplus-battery-complete"));
    // No time passes before the next check: the model alpha drops to 0 as soon as the reader is
    // unplugged.
    view->setReaderIsUnplugged(true);
    EXPECT_EQ(lower->alpha(), 0);
}

// Overlays of the back end: one address shown once, another replaces it, "" removes it, one
// that cannot load stays unseen and is tried again.
TEST(ReaderViewsTest, OverlayPicturesLoadThroughTheImageCache) {
    test::ReaderPictureFixture fixture;
    fixture.bluetooth = false;
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto folder =
        std::filesystem::temp_directory_path() / ("reader-overlays-" + std::to_string(::getpid()));
    ZUDResourceManager cache{folder, platform::HttpsClient()};
    KLVReaderPictureStatus::current().imageCache = &cache;
    auto png = kelvoSharedImageNamed("payment-kelvoair-nfc")->pngData();
    const std::string first = "https://images.example/first.png";
    const std::string second = "https://images.example/second.png";
    cache.writeImageWithData(png, first);
    cache.writeImageWithData(png, second);
    // The writes need not be finished when the calls return, so the host runs until both addresses
    // are found in the cache.
    ASSERT_TRUE(fixture.host.runUntil([&] {
        return cache.cachedImageExistsForURLString(first) &&
               cache.cachedImageExistsForURLString(second);
    }));
    auto view = View::create<KLVCardReaderAnimationPinPlusView>(Rect(0, 0, 320, 400));
    view->setCheckoutIsInProgress(true);

    view->showOverlayImageWithURLString(first);
    auto shown = view->overlayImageViewUpper();
    ASSERT_TRUE(shown);
    fixture.advance(0.8);
    EXPECT_EQ(shown->presentationAlpha(), 1);
    EXPECT_EQ(view->overlayURLStringDisplayedCurrently(), first);
    // The same address while it is displayed keeps the existing image view, so the overlay does
    // not fade in a second time.
    view->showOverlayImageWithURLString(first);
    EXPECT_EQ(view->overlayImageViewUpper(), shown);

    view->showOverlayImageWithURLString(second);
    auto next = view->overlayImageViewUpper();
    EXPECT_NE(next, shown);
    fixture.advance(0.3);
    EXPECT_FALSE(shown->superview()) << "the first fades out and goes";

    view->showOverlayImageWithURLString("");
    fixture.advance(0.3);
    EXPECT_FALSE(view->overlayImageViewUpper());
    EXPECT_FALSE(next->superview());

    // This address was never written to the cache. Its image view exists but stays at alpha 0, and
    // no address is reported as displayed, which is why asking again builds a new view instead of
    // keeping the old one.
    const std::string unloadable = "http://images.example/plain.png";
    view->showOverlayImageWithURLString(unloadable);
    auto pending = view->overlayImageViewUpper();
    fixture.advance(1);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->alpha(), 0);
    EXPECT_FALSE(view->overlayURLStringDisplayedCurrently());
    view->showOverlayImageWithURLString(unloadable);
    EXPECT_NE(view->overlayImageViewUpper(), pending) << "tried again";

    // Bluetooth is off here, so ending the checkout moves from the connected picture to the
    // plugged one, which allows no overlays.
    view->setCheckoutIsInProgress(false);
    fixture.advance(0.6);
    EXPECT_FALSE(view->overlayImageViewUpper()) << "overlays go with the connected picture";
    std::filesystem::remove_all(folder);
}

// The screen's start and stop of a back-end animation on the Bluetooth reader picture.
TEST(ReaderViewsTest, BluepadStopFadesTheDriverOutAndAllowsOverlaysAgain) {
    test::ReaderPictureFixture fixture;
    auto view = View::create<KLVCardReaderAnimationBluepadView>(Rect(0, 0, 320, 400));
    auto record = animation(std::string("card_insertion"));
    record->setOptionsArray(std::vector<std::string>{"tap"});
    view->setAnimation(record);
    ASSERT_TRUE(view->animator());
    auto driverView = view->animator()->animatorView();
    EXPECT_EQ(driverView->superview(), view->readerImageView().get());
    view->startAnimation();
    // Overlays are blocked from the start until the fade after the stop has ended, so they do not
    // cover a driver that is still visible.
    EXPECT_FALSE(view->canShowOverlays());
    fixture.advance(1);
    view->stopAnimation();
    // The flag is set at once, while the driver's view leaves its parent about half a second
    // later.
    EXPECT_TRUE(view->animator()->shouldStopAnimation());
    fixture.advance(0.51);
    EXPECT_FALSE(driverView->superview());
    EXPECT_TRUE(view->canShowOverlays());

    auto old = view->animator();
    view->setAnimation(animation(std::string("unknown_type")));
    EXPECT_TRUE(old->shouldStopAnimation());
    EXPECT_FALSE(view->animator());
    // Starting without a driver still blocks overlays, so a stop is needed here too before they
    // are allowed again.
    view->startAnimation();
    EXPECT_FALSE(view->canShowOverlays());
    view->stopAnimation();
    fixture.advance(0.51);
    EXPECT_TRUE(view->canShowOverlays());
}

} // namespace
} // namespace payment
