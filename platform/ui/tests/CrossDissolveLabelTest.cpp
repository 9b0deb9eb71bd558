// A cross-dissolve draws each label once: at full strength where it keeps its text, faded where
// its text changes or it goes.
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace platform::ui {
namespace {

// The label's old place covers rows 100 to 129 and its new one rows 200 to 229. They do not
// overlap, so each can be measured alone.
constexpr double labelX = 20;
constexpr double oldY = 100;
constexpr double newY = 200;
constexpr double labelHeight = 30;

// Puts a label and a coloured button on a white stage and measures the drawn text by its red
// channel. The button starts at row 250, below every band that is measured, so its colour change
// gives the dissolve something to mix without affecting the readings.
struct CrossDissolveLabel : ::testing::Test {
    HeadlessHost host;
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    View::Ptr stage = make<View>(Rect{0, 0, 300, 300});
    std::shared_ptr<Label> label = make<Label>(Rect{labelX, oldY, 200, labelHeight});
    View::Ptr button = make<View>(Rect{20, 250, 200, 40});

    void SetUp() override {
        host.setRootViewController(screen);
        // White has a red value of 255, which is what the measurements take as no text.
        stage->setBackgroundColor(Color::whiteColor());
        label->setText("Insert the card");
        button->setBackgroundColor(Color::blue());
        screen->view().addSubview(stage);
        stage->addSubview(button);
        stage->addSubview(label);
    }

    // Runs the changes in a dissolve of one second, so 0.1 s of clock time is a tenth of the way.
    void dissolve(const std::function<void()>& changes) {
        View::transition(*stage, seconds(1), Transition::CrossDissolve, changes, {});
    }

    // The darkest red in the band of rows [top, top + height) where the text stands: 0 for
    // black text, about 128 for text at half strength, 255 for none.
    int ink(double top, double height = labelHeight) {
        // At scale 1 a pixel is a point, so layout coordinates can index the picture directly.
        auto picture = host.window().snapshot(1);
        int darkest = 255;
        for (int y = int(top); y < int(top + height); ++y) {
            for (int x = int(labelX); x < int(labelX + 200); ++x) {
                darkest = std::min<int>(darkest, picture->pixelAt(x, y).r);
            }
        }
        return darkest;
    }

    // The rows between the old place and the new one that hold text at all.
    int inkedRows() {
        auto picture = host.window().snapshot(1);
        int rows = 0;
        // Covers rows 90 to 239, ten beyond the label at either end.
        for (int y = int(oldY) - 10; y < int(newY + labelHeight) + 10; ++y) {
            for (int x = int(labelX); x < int(labelX + 200); ++x) {
                // Text at half strength, about 128, still counts, so a second, fading copy
                // elsewhere would raise the number of rows.
                if (picture->pixelAt(x, y).r < 200) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    }
};

TEST_F(CrossDissolveLabel, ALabelThatMovesWithItsTextIsDrawnOnceAtFullStrength) {
    // The label at rest gives the row count that a single copy of the text takes up.
    int rows = inkedRows();
    ASSERT_GT(rows, 5);
    dissolve([&] {
        label->setFrame({labelX, newY, 200, labelHeight});
        button->setBackgroundColor(Color::red());
    });
    for (int frame = 1; frame < 10; ++frame) {
        host.advance(seconds(0.1));
        // One extra row is allowed, since a label on its way can stand between whole pixels.
        EXPECT_LE(inkedRows(), rows + 1) << "one copy of the text at " << frame * 0.1 << " s";
        // The band starts at row 90 and is 100 + 30 + 20 = 150 rows high, so it holds the label
        // wherever it is on its way.
        EXPECT_LT(ink(oldY - 10, newY - oldY + labelHeight + 20), 60) << "at full strength";
        if (frame == 5) {
            // At 0.5 s the label should stand at 150, midway between 100 and 200.
            EXPECT_LT(ink(oldY + 50), 60) << "half way, half way along";
        }
    }
    // 1.1 s in all, past the end: the text is at its new place and nothing is left at the old one.
    host.advance(seconds(0.2));
    EXPECT_LT(ink(newY), 60);
    EXPECT_EQ(ink(oldY), 255);
}

TEST_F(CrossDissolveLabel, ALabelThatStaysNeitherFlickersNorMoves) {
    int before = ink(oldY);
    ASSERT_LT(before, 60);
    dissolve([&] { button->setBackgroundColor(Color::red()); });
    for (int frame = 1; frame <= 10; ++frame) {
        host.advance(seconds(0.1));
        // Compared for equality and not with a limit, so even a slight fade in any step fails.
        EXPECT_EQ(ink(oldY), before) << "at " << frame * 0.1 << " s";
        EXPECT_EQ(ink(newY), 255);
    }
}

// What is not the same label with the same text mixes as the rest of the view does.
TEST_F(CrossDissolveLabel, ALabelWhoseTextChangesOrThatGoesFades) {
    struct Case {
        const char* name;
        std::function<void(Label&)> change;
        bool shownAfter;
    };
    const Case cases[] = {
        {"new text", [](Label& l) { l.setText("Remove the card"); }, true},
        {"new colour", [](Label& l) { l.setTextColor(Color::blue()); }, true},
        {"hidden", [](Label& l) { l.setHidden(true); }, false},
        {"removed", [](Label& l) { l.removeFromSuperview(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one label, so everything an earlier one changed is put back, including
        // its place in the stage after "removed".
        label->setHidden(false);
        label->setText("Insert the card");
        label->setTextColor(Color::black());
        label->setFrame({labelX, oldY, 200, labelHeight});
        stage->addSubview(label);
        // Lets whatever the reset or the previous case started come to rest before the next
        // dissolve.
        host.advance(seconds(2));
        dissolve([&] {
            // The frame moves in each case, so the outgoing text and the incoming one are measured
            // in separate bands.
            label->setFrame({labelX, newY, 200, labelHeight});
            c.change(*label);
        });
        host.advance(seconds(0.5));
        // Half way, black text on white reads about 128; the limits of 90 and 170 leave room
        // around that.
        EXPECT_GT(ink(oldY), 90) << "the old text at its old place, fading";
        EXPECT_LT(ink(oldY), 170);
        if (c.shownAfter) {
            EXPECT_LT(ink(newY), 230) << "the new text at its new place, coming";
        } else {
            // A label that is hidden or removed must not appear at its new place at all.
            EXPECT_EQ(ink(newY), 255);
        }
        host.advance(seconds(0.6));
        EXPECT_EQ(ink(oldY), 255);
    }
}

} // namespace
} // namespace platform::ui
