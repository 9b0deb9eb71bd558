#include "platform/ui/ColorContrast.h"

#include "platform/ui/AlertPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/ContrastAudit.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

TEST(ColorContrast, MeasuresAsTheGuidelinesDoAndDarkensTheLeast) {
    EXPECT_NEAR(contrastRatio(Color::black(), Color::whiteColor()), 21, 1e-9);
    Color barCyan = Color::rgb(0x00 / 255.0, 0xA5 / 255.0, 0xDF / 255.0);
    EXPECT_NEAR(contrastRatio(Color::systemBlue(), barCyan), 1.4, 0.1);
    Color readable = readableOn(Color::systemBlue(), barCyan);
    EXPECT_GE(contrastRatio(readable, barCyan), 4.5);
    EXPECT_LT(contrastRatio(readable, barCyan), 4.6) << "no darker than needed";
    EXPECT_EQ(readableOn(Color::black(), Color::whiteColor()), Color::black());
}

TEST(ColorContrast, TheAuditNamesATextThatDoesNotReadAndLeavesDisabledOnesOut) {
    auto screen = make<View>();
    screen->setBackgroundColor(Color::white(0.97));
    auto faint = make<Label>();
    faint->setText("Trying again in 2 seconds.");
    faint->setTextColor(Color::gray());
    screen->addSubview(faint);
    auto off = make<Button>(ButtonType::System);
    off->setTitle("Retry");
    off->setEnabled(false);
    screen->addSubview(off);
    EXPECT_EQ(test::unreadableTexts(*screen),
              std::vector<std::string>{"\"Trying again in 2 seconds.\" #808080 on #F7F7F7 3.72:1"});
}

// A text is as faint as the views holding it make it: a dark grey that reads on white no longer
// does in a view drawn at 35%, nor at 60% in a view at 60% (36%). A faded control that is inactive
// is left out as a disabled one is.
TEST(ColorContrast, TheAuditFadesATextByTheAlphasOfTheViewsHoldingIt) {
    struct Case {
        const char* what;
        double holderAlpha;
        double labelAlpha;
        double colorAlpha;
        std::vector<std::string> unreadable;
    };
    const Case cases[] = {
        {"all opaque", 1, 1, 1, {}},
        {"a holder at 35%", 0.35, 1, 1, {"\"Signature\" #C3C3C3 on #FFFFFF 1.76:1"}},
        {"60% in a holder at 60%", 0.6, 0.6, 1, {"\"Signature\" #C1C1C1 on #FFFFFF 1.79:1"}},
        {"a 60% colour in a holder at 60%",
         0.6,
         1,
         0.6,
         {"\"Signature\" #C1C1C1 on #FFFFFF 1.79:1"}},
    };
    for (const Case& c : cases) {
        auto screen = make<View>();
        auto holder = make<View>();
        holder->setAlpha(c.holderAlpha);
        screen->addSubview(holder);
        auto label = make<Label>();
        label->setText("Signature");
        label->setAlpha(c.labelAlpha);
        label->setTextColor(Color::white(0.33, c.colorAlpha));
        holder->addSubview(label);
        for (bool enabled : {false, true}) {
            auto inactive = make<Button>(ButtonType::System);
            inactive->setTitle("Clear");
            inactive->setEnabled(enabled);
            inactive->setUserInteractionEnabled(!enabled);
            holder->addSubview(inactive);
        }
        EXPECT_EQ(test::unreadableTexts(*screen), c.unreadable) << c.what;
    }
}

// The layer's own colours: an alert's title, message, buttons and field placeholder, a system
// button on white, and placeholders on white and on the light greys screens give their fields.
TEST(ColorContrast, TheDrawnLayersTextsReadAtFourAndAHalfToOne) {
    auto alert = make<AlertPanel>();
    alert->setTitle("Fail to Open Port");
    alert->setMessage("The printer did not answer.");
    alert->setButtons({"OK", "Retry"}, 0, [](size_t) {});
    alert->addTextField().setPlaceholder("Port name");

    auto screen = make<View>();
    auto button = make<Button>(ButtonType::System);
    button->setTitle("Retry");
    screen->addSubview(button);
    for (const Color& under : {Color::clear(), Color::white(0.97), Color::white(0.9)}) {
        auto field = make<TextField>();
        field->setPlaceholder("Password");
        field->setBackgroundColor(under);
        screen->addSubview(field);
    }
    for (View* root : {static_cast<View*>(alert.get()), screen.get()}) {
        EXPECT_EQ(test::unreadableTexts(*root), std::vector<std::string>{});
    }
}

// A bar's items stand on the tint the bar fills itself with, not on the white under the bar: white
// items on a dark blue bar read, and a grey title of the item's own on a light bar does not.
TEST(ColorContrast, TheAuditMeasuresABarsItemsOnTheBarsTint) {
    struct Case {
        const char* what;
        Color barTint;
        Color tint;
        std::optional<Color> titleViewText;
        std::vector<std::string> unreadable;
    };
    const Case cases[] = {
        {"white on dark blue",
         Color::rgb(0, 119 / 255.0, 163 / 255.0),
         Color::whiteColor(),
         std::nullopt,
         {}},
        {"the plain bar", Color::white(0.97), Color::systemBlue(), std::nullopt, {}},
        {"a faint title of the item's own",
         Color::white(0.97),
         Color::systemBlue(),
         Color::white(0.6),
         {"\"Payment\" #999999 on #F7F7F7 2.67:1"}},
    };
    for (const Case& c : cases) {
        auto screen = make<View>();
        auto bar = make<NavigationBar>();
        bar->setFrame({0, 0, 320, NavigationBar::barHeight});
        bar->setBarTintColor(c.barTint);
        bar->setTintColor(c.tint);
        screen->addSubview(bar);
        NavigationItem item;
        item.setTitle("Payment");
        item.setLeftBarButtonItem(std::make_shared<BarButtonItem>(SystemItem::Cancel, nullptr));
        if (c.titleViewText) {
            auto title = make<Label>();
            title->setText("Payment");
            title->setTextColor(*c.titleViewText);
            title->setFrame({0, 0, 80, 20});
            item.setTitleView(title);
        }
        bar->show(&item, std::nullopt);
        bar->layoutIfNeeded();
        EXPECT_EQ(test::unreadableTexts(*screen), c.unreadable) << c.what;
    }
}

} // namespace
} // namespace platform::ui
