/*
 * Puts a device carousel in a 320 by 568 test window, drives it with clicks, drags and flicks, and
 * checks where it rests and which devices it reports. The fixture's show() makes one listener both
 * delegate and data source and loads numbered mock devices, so the window tests call it first. The
 * last test needs no window and calls the layout's targetX directly.
 */
#include "payment/reader-setup/walkthrough/KLVDeviceCarousel.h"
#include "payment/reader-setup/walkthrough/KLVDeviceCarouselCell.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceMock.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/GraphicsContext.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using namespace std::chrono_literals;
using platform::ui::Point;

// Hears the carousel: the devices selected.
class CarouselListener final : public KLVDeviceCarouselDelegate,
                               public KLVDeviceCarouselDataSource {
public:
    void carouselDidSelectDevice(KLVDeviceCarousel&,
                                 const KLVWalkthroughDeviceProviderDevice::Ptr& device) override {
        selected.push_back(device->deviceName());
    }
    platform::ui::Image::Ptr carouselImageForDevice(KLVDeviceCarousel&,
                                                    const KLVWalkthroughDeviceProviderDevice::Ptr&,
                                                    bool front) override {
        return front ? frontImage : backImage;
    }
    std::vector<std::string> selected;
    platform::ui::Image::Ptr frontImage = picture(0, 0, 0);
    platform::ui::Image::Ptr backImage = picture(1, 1, 1);

private:
    static platform::ui::Image::Ptr picture(double r, double g, double b) {
        return platform::ui::Image::render({10, 10}, 1, [=](platform::ui::GraphicsContext& ctx) {
            cairo_set_source_rgb(ctx.cairo(), r, g, b);
            cairo_paint(ctx.cairo());
        });
    }
};

// A phone-wide carousel of 220-point readers, 10 points apart (a page of 230 points), in the
// band of the walkthrough's icon box.
class DeviceCarouselWindow : public ::testing::Test {
protected:
    // Device 2 is "reader2" with identifier "###002". Calling this again in one test reuses the
    // carousel and listener, and selections already recorded stay listed.
    void show(size_t count) {
        KLVWalkthroughDevices devices;
        for (size_t i = 0; i < count; ++i) {
            auto device = std::make_shared<KLVMockDevice>("reader" + std::to_string(i));
            device->setPrintedDeviceIdentifier("###00" + std::to_string(i));
            devices.push_back(device);
        }
        carousel->setCarouselDelegate(listener);
        carousel->setCarouselDataSource(listener);
        carousel->flowLayout().setItemSize({220, 220});
        carousel->flowLayout().setMinimumLineSpacing(10);
        kit.showView(carousel);
        carousel->updateForDevices(devices);
        kit.advance(50ms);
    }
    double offset() { return carousel->contentOffset().x; }

    platform::hosttest::KitWindow kit{{320, 568}};
    std::shared_ptr<KLVDeviceCarousel> carousel = KLVDeviceCarousel::create({{0, 100}, {320, 220}});
    std::shared_ptr<CarouselListener> listener = std::make_shared<CarouselListener>();
    // The centre of the carousel's frame: half of 320 across, and 100 plus half of 220 down.
    const Point middle{160, 210};
};

TEST_F(DeviceCarouselWindow, ALoneDeviceStandsCentredAndATapSelectsIt) {
    show(1);
    ASSERT_TRUE(carousel->centeredIndexPath());
    EXPECT_EQ(carousel->centeredIndexPath()->row, 0);
    const auto item = carousel->frameForItem(platform::ui::IndexPath::forRow(0, 0));
    // The item's frame is in content coordinates, so taking off the offset gives its place on
    // screen.
    EXPECT_NEAR(item.midX() - offset(), 160, 2.0);
    ASSERT_TRUE(kit.clickAt(middle));
    EXPECT_EQ(listener->selected, std::vector<std::string>{"reader0"});
}

TEST_F(DeviceCarouselWindow, ATapOnASideDeviceFirstBringsItToTheMiddle) {
    show(3);
    // With reader0 centred, its cell covers x 50 to 270 and reader1 starts 10 points on, at 280,
    // so 305 lands on reader1. The click may only scroll, one page to 230.
    ASSERT_TRUE(kit.clickAt({305, 210}));
    kit.advance(500ms);
    EXPECT_TRUE(listener->selected.empty());
    EXPECT_NEAR(offset(), 230, 0.5);
    ASSERT_TRUE(carousel->centeredIndexPath());
    EXPECT_EQ(carousel->centeredIndexPath()->row, 1);
    ASSERT_TRUE(kit.clickAt(middle));
    EXPECT_EQ(listener->selected, std::vector<std::string>{"reader1"});
}

// A drag released at rest snaps to the nearest page; a flick of more than 0.3 points per
// millisecond goes on to the next page in its direction, however short.
TEST_F(DeviceCarouselWindow, SlowDragsSnapAndFastFlicksTurnOnePage) {
    struct Case {
        const char* what;
        double distance;
        std::chrono::milliseconds pace;
        double expected;
    };
    // Half a page is 115 points, so 100 falls back to 0 and 140 goes on to 230. The short case
    // moves 4 points every 5 ms, 0.8 points per millisecond, and so turns the page after only 40
    // points.
    for (const Case& c :
         {Case{"slow, under half a page", 100, 100ms, 0},
          Case{"slow, past half a page", 140, 100ms, 230}, Case{"fast, short", 40, 5ms, 230}}) {
        show(3);
        carousel->setContentOffset({0, 0});
        kit.advance(50ms);
        ASSERT_TRUE(kit.press(*carousel)) << c.what;
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            kit.advance(c.pace);
            kit.moveTo({middle.x - c.distance * i / steps, middle.y});
        }
        // The slow cases rest for 300 ms and repeat their last position, so they have no speed at
        // release; the fast one lets go while moving.
        if (c.pace > 50ms) {
            kit.advance(300ms);
            kit.moveTo({middle.x - c.distance, middle.y});
        }
        ASSERT_TRUE(kit.release()) << c.what;
        kit.advance(3s);
        EXPECT_NEAR(offset(), c.expected, 0.5) << c.what;
        EXPECT_TRUE(listener->selected.empty()) << c.what;
    }
}

TEST_F(DeviceCarouselWindow, FlippedCarouselsBringNewCellsInOnTheirBack) {
    show(3);
    carousel->flipAllCellsToBackSide();
    kit.advance(600ms);
    // Two pages of 230 centre reader2. At offset 0 its cell would begin at x 510, outside the
    // 320-point width, so it scrolls in after the flip and must arrive already turned.
    carousel->setContentOffset({460, 0});
    kit.advance(100ms);
    auto* cell = dynamic_cast<KLVDeviceCarouselCell*>(
        carousel->cellForItemAtIndexPath(platform::ui::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isFlippedToBack());
    EXPECT_EQ(cell->imageView().image(), listener->backImage);
    EXPECT_FALSE(cell->labelDeviceID().isHidden());
    EXPECT_EQ(cell->labelDeviceID().text(), "###002");
}

TEST_F(DeviceCarouselWindow, AHeldCellGrowsAndSpringsBack) {
    show(1);
    ASSERT_TRUE(kit.press(*carousel));
    // The press is still down during this wait, so the first check sees the grown cell.
    kit.advance(400ms);
    auto* cell = carousel->cellForItemAtIndexPath(platform::ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_NEAR(cell->transform().a, 1.04, 1e-9);
    ASSERT_TRUE(kit.release());
    kit.advance(400ms);
    EXPECT_NEAR(cell->transform().a, 1.0, 1e-9);
}

TEST(DeviceCarouselLayout, PagingRuleTable) {
    struct Case {
        double offset;
        double velocity;
        double target;
    };
    // At 0.3 or less the nearest page wins: 130 at -0.2 gives 230 although it moves back, and 115,
    // exactly half, goes up. Above that the direction decides: 190 at -0.5 gives 0. An offset
    // already on a page, 460, stays there even at 0.9.
    for (const Case& c :
         {Case{0, 0, 0}, Case{100, 0.2, 0}, Case{130, -0.2, 230}, Case{40, 0.5, 230},
          Case{190, -0.5, 0}, Case{115, 0, 230}, Case{460, 0.9, 460}, Case{30, 0.31, 230}}) {
        EXPECT_EQ(KLVDeviceCarouselFlowLayout::targetX(c.offset, 230, c.velocity), c.target)
            << c.offset << " at " << c.velocity;
    }
    // A page width of zero must give 0 instead of dividing by it.
    EXPECT_EQ(KLVDeviceCarouselFlowLayout::targetX(100, 0, 1), 0);
}

} // namespace
} // namespace payment::test
