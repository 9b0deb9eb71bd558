// The button styles' colours, fonts, corners and borders, the state that picks the colours,
// and the block action.
#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "platform/ui/ColorContrast.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::Color;
using platform::ui::ControlState;
using platform::ui::FontWeight;

// Compares styled buttons with the colour table, then checks the rules for choosing a state's
// colour, applying borders, restyling and running actions. A style fills per-state colour maps on
// the button, and the button shows the entry for its current state, so the tests look at both the
// stored maps and the visible result. Contrast is measured on blended colours, because a title or
// background may be translucent. This helper turns a clear colour into no value, to match
// colorForStyle() for a style without a colour.
std::optional<Color> orNone(const Color& c) {
    return c.isClear() ? std::nullopt : std::optional(c);
}

TEST(KLVButton, EachStyleSetsItsColoursFontCornersAndBorder) {
    struct Case {
        KLVButtonStyle style;
        KLVColorStyle background, title, border;
        FontWeight weight;
        double corner, borderWidth;
    };
    // Colours are given as colour style numbers, where 0 means none. Style 2, for example, has no
    // background, a title and border in colour style 23, a corner of 4 and a border of 2. Styles 9
    // and 1000 expect a border width without a border colour.
    for (Case c : {
             Case{1, 23, 7, 0, FontWeight::Semibold, 4, 0},
             Case{2, 0, 23, 23, FontWeight::Semibold, 4, 2},
             Case{3, 3, 18, 0, FontWeight::Light, 4, 0},
             Case{4, 9, 6, 0, FontWeight::Semibold, 4, 0},
             Case{5, 0, 9, 9, FontWeight::Semibold, 4, 2},
             Case{6, 2, 18, 0, FontWeight::Semibold, 0, 0},
             Case{7, 1, 8, 0, FontWeight::Semibold, 0, 0},
             Case{8, 23, 7, 0, FontWeight::Semibold, 0, 0},
             Case{9, 0, 0, 0, FontWeight::Semibold, 4, 2},
             Case{1000, 0, 0, 0, FontWeight::Semibold, 4, 2},
         }) {
        auto button = KLVButton::buttonWithStyle(c.style);
        std::string what = "style " + std::to_string(c.style);
        EXPECT_EQ(button->style(), c.style) << what;
        EXPECT_EQ(button->layer().cornerRadius(), c.corner) << what;
        EXPECT_EQ(button->layer().borderWidth(), c.borderWidth) << what;
        EXPECT_EQ(button->titleLabelFont(), platform::ui::Font::system(18, c.weight)) << what;
        EXPECT_EQ(button->titleLabel().font(), button->titleLabelFont()) << what;
        for (ControlStateBits state : {kControlStateNormal, kControlStateHighlighted,
                                       kControlStateSelected, kControlStateDisabled}) {
            std::string at = what + " state " + std::to_string(state);
            // Looks in the map directly, so a state without an entry gives no value instead of
            // falling back to the normal colour.
            auto stored = [&](const NRVButton::ColorMap& map) -> std::optional<Color> {
                auto it = map.find(state);
                return it == map.end() ? std::nullopt : std::optional(it->second);
            };
            EXPECT_EQ(stored(button->backgroundColorsForStates()),
                      colorForStyle(c.background, state))
                << at;
            EXPECT_EQ(button->borderColorForState(state), colorForStyle(c.border, state)) << at;
        }
        // Layout runs first so that the visible background is read after the style has been
        // applied.
        button->layoutSubviews();
        EXPECT_EQ(orNone(button->backgroundColor()), colorForStyle(c.background)) << what;
        // Colour style 0 has no colour to compare with, so the title is not checked for styles 9
        // and 1000.
        if (c.title != 0) {
            EXPECT_EQ(button->titleColor(ControlState::Normal), colorForStyle(c.title)) << what;
        }
    }
}

// Every look's title reads at 4.5:1 on its button, a clear button standing on a white screen;
// a disabled button is left out, as desktop guidelines leave it out.
TEST(KLVButton, EveryStylesTitleReadsOnItsButton) {
    using platform::ui::composite;
    using platform::ui::contrastRatio;
    for (KLVButtonStyle style = 0; style <= 8; ++style) {
        // Style 0 is taken only by a button that had another.
        auto button = KLVButton::buttonWithStyle(1);
        // buttonWithStyle(0) would leave a new button untouched, so style 0 is reached by changing
        // from style 1. When style is 1 this call changes nothing.
        button->setStyle(style);
        for (auto [state, bits] : {std::pair{ControlState::Normal, kControlStateNormal},
                                   std::pair{ControlState::Highlighted, kControlStateHighlighted},
                                   std::pair{ControlState::Selected, kControlStateSelected}}) {
            auto stored = button->backgroundColorsForStates().find(bits);
            // White stands in for the screen: a state without a stored background leaves it as is,
            // and a translucent background is blended onto it.
            Color under = Color::whiteColor();
            if (stored != button->backgroundColorsForStates().end()) {
                under = composite(stored->second, under);
            }
            // The title is blended over the finished background, so its alpha lowers the measured
            // contrast just as it does on screen.
            Color title = composite(button->titleColor(state), under);
            EXPECT_GE(contrastRatio(title, under), 4.5) << "style " << style << " state " << bits;
        }
    }
}

TEST(KLVButton, OneStateIsShownDisabledBeforeSelectedBeforeHighlighted) {
    // Style 9 brings no background colours of its own, so the four set here are the ones in play.
    auto button = KLVButton::buttonWithStyle(9);
    button->setBackgroundColor(Color::red(), kControlStateDisabled);
    button->setBackgroundColor(Color::blue(), kControlStateSelected);
    button->setBackgroundColor(Color::gray(), kControlStateHighlighted);
    button->setBackgroundColor(Color::black(), kControlStateNormal);

    button->setSelected(true);
    button->setEnabled(false);
    EXPECT_EQ(button->backgroundColor(), Color::red()) << "disabled and selected";
    button->setEnabled(true);
    button->setHighlighted(true);
    EXPECT_EQ(button->backgroundColor(), Color::blue()) << "selected and highlighted";
    // The button is still highlighted, so gray, hidden until now by the selected colour, comes
    // through.
    button->setSelected(false);
    EXPECT_EQ(button->backgroundColor(), Color::gray());
    // Passing no value removes the state's entry, and the highlighted button falls back to the
    // normal black.
    button->setBackgroundColor(std::nullopt, kControlStateHighlighted);
    EXPECT_EQ(button->backgroundColor(), Color::black()) << "a state without its own colour";
}

TEST(KLVButton, BorderColoursWaitForABorderWidth) {
    NRVButton button;
    button.layer().setBorderColor(Color::gray());
    button.setBorderColor(Color::red(), kControlStateNormal);
    EXPECT_EQ(button.layer().borderColor(), Color::gray()) << "stored, not applied";
    EXPECT_EQ(button.borderColorForState(kControlStateNormal), Color::red());
    // Backgrounds fall back to the normal state, but this lookup returns just what was stored for
    // the state asked for.
    EXPECT_FALSE(button.borderColorForState(kControlStateHighlighted)) << "no fallback here";

    // A style sets its border width after its colours: the colour shows at the next update.
    auto styled = KLVButton::buttonWithStyle(2);
    // Disabling the button is the update that puts the border colour on the layer, by now 2 wide.
    styled->setEnabled(false);
    // Style 2 takes its title and border from colour style 23, the tint, whose disabled variant is
    // the same colour at alpha 0.6.
    auto tintAt60 = tintColor().withAlpha(0.6);
    EXPECT_EQ(styled->layer().borderColor(), tintAt60);
    EXPECT_EQ(styled->titleLabel().textColor(), tintAt60);
    EXPECT_TRUE(styled->backgroundColor().isClear());
}

TEST(KLVButton, RestylingReplacesEveryStateAndTheSameStyleChangesNothing) {
    auto button = KLVButton::buttonWithStyle(1);
    button->setStyle(0);
    button->layoutSubviews();
    EXPECT_TRUE(button->backgroundColorsForStates().empty());
    EXPECT_TRUE(button->backgroundColor().isClear());
    // Style 1 gave the title colour style 7; going to style 0 must not leave that behind, so the
    // title returns to the tint.
    EXPECT_EQ(button->titleColor(ControlState::Normal), tintColor());

    auto fresh = KLVButton::buttonWithStyle(0);
    EXPECT_EQ(fresh->layer().cornerRadius(), 0) << "style 0 on a new button is no change";
    EXPECT_EQ(fresh->titleLabelFont(), NRVButton().titleLabelFont());
}

TEST(KLVButton, TheTouchInsideBlockIsReplacedNotAdded) {
    KLVButton button;
    std::vector<int> ran;
    button.setAction("Other", [&] { ran.push_back(0); });
    button.sendActions(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(ran.empty()) << "only TouchInside is wired";
    button.setAction("TouchInside", [&] { ran.push_back(1); });
    button.setAction("TouchInside", [&] { ran.push_back(2); });
    button.sendActions(platform::ui::ControlEvent::TouchUpInside);
    // One send runs one block: the second setAction() under the same name took the place of the
    // first.
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(KLVButton, TheImageTintFollowsTheTitleColourWhenAsked) {
    NRVButton button;
    button.setAdjustsImageTintColorToTitleColor(true);
    button.setTitleColor(Color::red(), kControlStateNormal);
    button.setTitleColor(Color::blue(), kControlStateHighlighted);
    EXPECT_EQ(button.imageView().tintColor(), Color::red());
    // The tint must follow a change of state too, not just a call to setTitleColor().
    button.setHighlighted(true);
    EXPECT_EQ(button.imageView().tintColor(), Color::blue());
}

} // namespace
} // namespace payment
