// The signature pad in a real window: clicks and drags through the X server draw strips and
// dots into the pad's vertex buffers and record timed strokes; the pace of a drag is set by
// moving the virtual clock between pointer steps.
#include "payment/screens/ZUDSignatureRecordingView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace payment {
namespace {

namespace ui = platform::ui;
using platform::seconds;

class PadEvents : public ZUDSignatureRecordingViewDelegate {
public:
    std::vector<std::string> heard;
    void signatureRecordingViewDidBeginFirstStroke(ZUDSignatureRecordingView&) override {
        heard.push_back("begin");
    }
    void signatureRecordingViewDidEndStroke(ZUDSignatureRecordingView&, size_t n) override {
        heard.push_back("end " + std::to_string(n));
    }
    void signatureRecordingViewSignatureDidTurnInvalid(ZUDSignatureRecordingView&) override {
        heard.push_back("invalid");
    }
    void signatureRecordingViewDidClearInvalid(ZUDSignatureRecordingView&) override {
        heard.push_back("didClearInvalid");
    }
};

using Heard = std::vector<std::string>;

class SignaturePadWindow : public ::testing::Test {
protected:
    // The pad sits at `origin` in the window, inside a plain container.
    void show(ui::Size padSize) {
        auto container = ui::make<ui::View>(ui::Rect{{0, 0}, {640, 480}});
        pad = ui::make<ZUDSignatureRecordingView>(ui::Rect{origin, padSize});
        pad->setSignatureDelegate(events);
        pad->setRandomSource([this] { return randoms.at(nextRandom++ % randoms.size()); });
        container->addSubview(pad);
        kit.showView(container);
        kit.settle();
    }
    ui::Point at(ui::Point inPad) const { return {origin.x + inPad.x, origin.y + inPad.y}; }
    // Holds the button at the first point and moves to the second at once (no time passes,
    // so the pan begins at the slowest speed and before a long press could), then steps
    // through the others `pace` apart and lets go after `pace` at the last.
    void stroke(const std::vector<ui::Point>& points, platform::Duration pace,
                std::optional<platform::Duration> releaseAfter = std::nullopt) {
        ASSERT_TRUE(kit.input().press(at(points.front())));
        kit.settle();
        for (size_t i = 1; i < points.size(); ++i) {
            if (i > 1) {
                kit.advance(pace);
            }
            ASSERT_TRUE(kit.moveTo(at(points[i])));
        }
        kit.advance(releaseAfter.value_or(pace));
        ASSERT_TRUE(kit.release());
        kit.settle();
    }

    platform::hosttest::KitWindow kit{{640, 480}};
    ui::Point origin{20, 20};
    std::shared_ptr<ZUDSignatureRecordingView> pad;
    std::shared_ptr<PadEvents> events = std::make_shared<PadEvents>();
    std::vector<uint32_t> randoms = {0, 5000};
    size_t nextRandom = 0;
};

// Where the vertex lies, back in pad points.
ui::Point padPoint(const ZUDSignaturePoint& v, ui::Size size) {
    return {(v.vertex[0] + 1) / 2 * size.width, (1 - v.vertex[1]) / 2 * size.height};
}

void expectColor(const ZUDSignaturePoint& v, std::array<float, 3> rgb, const char* what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v.color[i], rgb[i], 1e-6) << what << " component " << i;
    }
}

TEST_F(SignaturePadWindow, AClickWritesAFortyFiveVertexDotAndRecordsOnePointStroke) {
    show({300, 200});
    ASSERT_TRUE(kit.clickAt(at({100, 50})));
    kit.settle();

    const auto& dots = pad->dotsBuffer();
    ASSERT_EQ(dots.length(), 45u);
    EXPECT_EQ(pad->vertexBuffer().length(), 0u);
    const float cx = 2.0f * 100 / 300 - 1;
    const float cy = -(2.0f * 50 / 200 - 1);
    const std::array<float, 3> white = {1, 1, 1};
    const std::array<float, 3> dotBlue = {0, 0, 9.0f / 14};
    for (size_t i : {size_t{0}, size_t{44}}) {
        EXPECT_FLOAT_EQ(dots.data()[i].vertex[0], cx);
        EXPECT_FLOAT_EQ(dots.data()[i].vertex[1], cy);
        expectColor(dots.data()[i], white, "separator");
    }
    expectColor(dots.data()[1], dotBlue, "centre");
    // Radii from the seeded draws 0 and 5000: 2 x 0.003 x 0.5 across, 2 x 0.003 x 1.0 up.
    const ZUDSignaturePoint& rim0 = dots.data()[2];
    EXPECT_NEAR(rim0.vertex[0], cx + 0.003f, 1e-6);
    EXPECT_NEAR(rim0.vertex[1], cy, 1e-6);
    const ZUDSignaturePoint& rimQuarter = dots.data()[2 + 2 * 5];
    EXPECT_NEAR(rimQuarter.vertex[0], cx, 1e-6);
    EXPECT_NEAR(rimQuarter.vertex[1], cy + 0.006f, 1e-6);
    expectColor(rimQuarter, dotBlue, "rim");
    for (size_t i = 3; i < 44; i += 2) {
        EXPECT_FLOAT_EQ(dots.data()[i].vertex[0], cx) << i;
    }

    EXPECT_EQ(events->heard, (Heard{"begin", "end 1"}));
    ui::Image::Ptr image;
    EXPECT_EQ(pad->signatureAndImage(&image)["gesture"], Json::parse("[[100, 50, 0]]"));
    // The image is what the pad shows: the (sub-point) dot at the click, nothing beside it.
    ASSERT_TRUE(image);
    double scale = image->pixelWidth() / 300.0;
    EXPECT_GT(image->pixelAt(int(100 * scale), int(50 * scale)).a, 0);
    EXPECT_EQ(image->pixelAt(int(150 * scale), int(50 * scale)).a, 0);
}

TEST_F(SignaturePadWindow, APanDrawsByDistanceAndRecordsTimedPoints) {
    show({300, 200});
    // The press, 11 points at once to begin the pan, then 4, 1 and 2 points 1 s apart; the
    // release comes 1.9 s after the last move, 4.9 s after the stroke began.
    stroke({{10, 10}, {10, 21}, {10, 25}, {10, 26}, {10, 28}}, seconds(1), seconds(1.9));

    const ui::Size size{300, 200};
    const auto& strip = pad->vertexBuffer();
    ASSERT_EQ(strip.length(), 10u);
    struct Pair {
        size_t first;
        ui::Point centre;
        float halfWidth;
    };
    const std::vector<Pair> pairs = {
        {0, {10, 21}, 0},                // the doubled white start
        {2, {10, 21}, 0},                // u = 0 of the curve: no direction yet
        {4, {10, 21.5}, 0.0058125f / 2}, // u = 0.5, width half-way from 0.00525 to 0.006375
        {6, {10, 28}, 0.007078125f / 2}, // a 2-point step: one pair at the location itself
        {8, {10, 28}, 0},                // the doubled white end
    };
    for (const Pair& p : pairs) {
        const ZUDSignaturePoint& a = strip.data()[p.first];
        const ZUDSignaturePoint& b = strip.data()[p.first + 1];
        ui::Point mid = padPoint(
            {{(a.vertex[0] + b.vertex[0]) / 2, (a.vertex[1] + b.vertex[1]) / 2, 0}, {}}, size);
        EXPECT_NEAR(mid.x, p.centre.x, 1e-3) << p.first;
        EXPECT_NEAR(mid.y, p.centre.y, 1e-3) << p.first;
        // A downward step widens across: the pair lies side by side, minus side first.
        EXPECT_NEAR(b.vertex[0] - a.vertex[0], 2 * p.halfWidth, 1e-6) << p.first;
        EXPECT_NEAR(b.vertex[1], a.vertex[1], 1e-6) << p.first;
    }
    expectColor(strip.data()[0], {1, 1, 1}, "start");
    expectColor(strip.data()[9], {1, 1, 1}, "end");

    // The buffer's own bytes: x, y, z at offset 0, r, g, b at offset 12, 24 bytes a vertex.
    float raw[6];
    std::memcpy(raw, strip.bytes() + 8 * 24, sizeof raw);
    EXPECT_FLOAT_EQ(raw[0], 2.0f * 10 / 300 - 1);
    EXPECT_FLOAT_EQ(raw[1], -(2.0f * 28 / 200 - 1));
    EXPECT_EQ(raw[2], 0.0f);
    EXPECT_EQ((std::array<float, 3>{raw[3], raw[4], raw[5]}), (std::array<float, 3>{1, 1, 1}));

    EXPECT_EQ(events->heard, (Heard{"begin", "end 1"}));
    EXPECT_EQ(pad->signatureAndImage(nullptr),
              Json::parse(R"({"gesture": [[10, 21, 0, 10, 25, 1000, 10, 26, 2000, 10, 28, 3000]],
                              "tries": 1, "time": 4000, "stroke_width": 4.0, "version": 2})"));
}

TEST_F(SignaturePadWindow, FingerSpeedIsClampedBeforeItSetsTheWidth) {
    struct Case {
        double step;    // points, short of the interpolation distance
        double seconds; // since the pan began
        float penAfter; // half-way from 0.00525 to the target
    };
    // 10 and 20 points per second both aim at 0.0075; 3500 and 13000 at 0.025.
    const std::vector<Case> cases = {
        {2, 0.2, 0.006375f}, {3, 0.15, 0.006375f}, {3, 0.004, 0.015125f}, {2, 0.001, 0.015125f}};
    for (const Case& c : cases) {
        show({300, 200});
        ASSERT_TRUE(kit.input().press(at({20, 100})));
        kit.settle();
        ASSERT_TRUE(kit.moveTo(at({31, 100})));
        EXPECT_NEAR(pad->penThickness(), 0.00525f, 1e-7);
        kit.advance(seconds(c.seconds));
        ASSERT_TRUE(kit.moveTo(at({31 + c.step, 100})));
        EXPECT_NEAR(pad->penThickness(), c.penAfter, 1e-7) << c.step << " in " << c.seconds;
        ASSERT_TRUE(kit.release());
        kit.settle();
    }
}

TEST_F(SignaturePadWindow, TooManyPointsReportInvalidOnceThenClearAtTheStrokesEnd) {
    show({600, 400});
    // Far more than 501 steps of a zigzag, so that every step counts.
    std::vector<ui::Point> path;
    for (int i = 0; i < 600; ++i) {
        path.push_back({at({20.0 + (i % 250) * 2, 20.0 + (i / 250) * 100 + (i % 2) * 3})});
    }
    ASSERT_TRUE(kit.input().press(path.front()));
    kit.settle();
    ASSERT_TRUE(kit.moveThrough(path));
    ASSERT_TRUE(kit.release());
    kit.settle();

    EXPECT_EQ(events->heard, (Heard{"begin", "invalid", "didClearInvalid"}));
    EXPECT_EQ(pad->numberOfTries(), 2u);
    EXPECT_EQ(pad->vertexBuffer().length(), 0u);
    EXPECT_EQ(pad->signatureAndImage(nullptr)["gesture"], Json::array());

    // The cleared pad takes the next try.
    events->heard.clear();
    ASSERT_TRUE(kit.clickAt(at({40, 40})));
    kit.settle();
    EXPECT_EQ(events->heard, (Heard{"begin", "end 1"}));
}

TEST_F(SignaturePadWindow, ALongPressClearsAtItsStartAndItsEnd) {
    show({300, 200});
    stroke({{10, 10}, {10, 30}, {40, 30}}, seconds(0.1));
    ASSERT_TRUE(kit.clickAt(at({100, 100})));
    kit.settle();
    ASSERT_GT(pad->vertexBuffer().length(), 0u);
    ASSERT_GT(pad->dotsBuffer().length(), 0u);

    ASSERT_TRUE(kit.input().press(at({150, 150})));
    kit.settle();
    kit.advance(seconds(0.6));
    EXPECT_EQ(pad->numberOfTries(), 2u);
    EXPECT_EQ(pad->vertexBuffer().length(), 0u);
    EXPECT_EQ(pad->dotsBuffer().length(), 0u);
    ASSERT_TRUE(kit.release());
    kit.settle();
    EXPECT_EQ(pad->numberOfTries(), 3u);
    EXPECT_EQ(pad->signatureAndImage(nullptr)["gesture"], Json::array());
}

TEST_F(SignaturePadWindow, AClickOnTheClearControlDrawsAndRecordsNothing) {
    show({300, 200});
    auto clear = ui::make<ui::Button>();
    clear->setFrame({{250, 10}, {40, 40}});
    pad->addSubview(clear);
    pad->setTapTargetClear(clear);
    int clicks = 0;
    clear->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++clicks; });
    kit.settle();

    ASSERT_TRUE(kit.click(*clear));
    kit.settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pad->dotsBuffer().length(), 0u);
    EXPECT_TRUE(events->heard.empty());
    EXPECT_EQ(pad->signatureAndImage(nullptr)["gesture"], Json::array());
}

// Slow strokes are thin and darker (0.875 of the base brightness), fast ones thick and brighter
// (1.125): the picture of the pad shows both colours.
TEST_F(SignaturePadWindow, SlowStrokesDrawDarkerThanFastOnes) {
    show({600, 400});
    pad->setBaseStrokeColor(ui::Color::rgb(0.4, 0.4, 0.8));
    std::vector<ui::Point> slow = {{50, 100}};
    for (double x = 61; x <= 141; x += 2) {
        slow.push_back({x, 100});
    }
    stroke(slow, seconds(0.2));
    std::vector<ui::Point> fast = {{50, 300}};
    for (double x = 61; x <= 561; x += 50) {
        fast.push_back({x, 300});
    }
    stroke(fast, seconds(1.0 / 60));

    auto image = ui::Image::fromPNG(kit.snapshotPNG(*pad)).value();
    int scale = image->pixelWidth() / 600;
    struct Probe {
        ui::Point at;
        int r, b;
    };
    // Unpremultiplied, so partly covered edge pixels show the stroke's own colour.
    for (const Probe& p : std::vector<Probe>{{{120, 99.5}, 89, 179}, {{450, 300}, 115, 229}}) {
        auto pixel =
            image->pixelAt(static_cast<int>(p.at.x * scale), static_cast<int>(p.at.y * scale));
        EXPECT_GT(pixel.a, 0) << p.at.x;
        EXPECT_NEAR(pixel.r, p.r, 8) << p.at.x;
        EXPECT_NEAR(pixel.g, p.r, 8) << p.at.x;
        EXPECT_NEAR(pixel.b, p.b, 8) << p.at.x;
    }
}

} // namespace
} // namespace payment
