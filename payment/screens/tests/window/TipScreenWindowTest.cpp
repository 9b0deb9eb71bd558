// The tip screen in the payment container in a real window: options clicked and keypad keys
// pressed through the X server, the tip read back from the checkout request.
#include "payment/NRVUIElements/tests/RecordingAnalytics.h"
#include "payment/screens/KLVPaymentTipViewController.h"
#include "payment/screens/tests/window/EntryScreenFixture.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/ReferenceImage.h"

namespace payment::test {
namespace {

using platform::ui::IndexPath;

// A tipping screen with two server buttons. Their order matters: the screen hands on the last one
// when the tip is confirmed, so "pay" has to follow "back".
std::shared_ptr<KLVJSSignupScreen> tipScreen() {
    Json json = {{"ref", "tip"},
                 {"type", "tipping"},
                 {"sections", Json::array()},
                 {"buttons", Json::array({{{"ref", "back"}, {"name", "Back"}},
                                          {{"ref", "pay"}, {"name", "Pay"}}})}};
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

class TipScreenWindowTest : public EntryScreenFixture {
protected:
    // Null rates leave the tip_rates key out of the settings altogether. The login with these
    // settings comes before the screen is built. A test may call this repeatedly if it dismisses
    // the previous screen first.
    std::shared_ptr<KLVPaymentTipViewController> showTip(const Json& rates) {
        Json settings = Json::object();
        if (!rates.is_null()) {
            settings["tip_rates"] = rates;
        }
        logIn(settings);
        auto tip = KLVPaymentTipViewController::dialogControllerWithScreen(tipScreen(), step);
        show(tip);
        return tip;
    }

    // Null if the collection view has no cell there or one of another type. The view owns the
    // cell, so tests look it up again after a change instead of keeping the pointer.
    KLVTwoLabelCell* cellAt(KLVPaymentTipViewController& tip, long item) {
        return dynamic_cast<KLVTwoLabelCell*>(
            tip.collectionView().cellForItemAtIndexPath(IndexPath::forRow(item, 0)));
    }

    // Finds the key by its tag: digits use their own value, the other keys the constants of
    // KLVNumPad. Settling lets the screen react before the caller reads the amount.
    void clickKey(KLVPaymentTipViewController& tip, int tag) {
        auto* key = tip.numPad().viewWithTag(tag);
        ASSERT_TRUE(key) << tag;
        ASSERT_TRUE(kit.click(*key)) << tag;
        kit.settle();
    }

    // Reads the checkout request and not the screen, so it shows what would really be charged;
    // empty means no tip.
    std::optional<Decimal> storedTip() const { return manager->checkoutRequest()->tipAmount(); }
};

TEST_F(TipScreenWindowTest, RatesGiveOneCellEachWithTheRoundedAmountAndTheCustomRowBelow) {
    auto tip = showTip(Json::array({0.05, 0.1, 0.15}));
    // No tip, the three rates and the custom amount. The rates apply to a total of 10.00, so 5%
    // gives 0.50.
    ASSERT_EQ(tip->tipActions().size(), 5u);
    const double width = tip->collectionView().bounds().width();
    const double spacing = tip->collectionView().collectionViewLayout().minimumInteritemSpacing();
    struct Case {
        long item;
        std::string top;
        std::string bottom;
    };
    const Case cases[] = {
        {0, KLVSharedLocalizedString(std::string("kelvo_tipping_no_tip")), ""},
        {1, "5%", price("0.50")},
        {2, "10%", price("1.00")},
        {3, "15%", price("1.50")},
        {4, KLVSharedLocalizedString(std::string("kelvo_tipping_insert_amount")), ""},
    };
    for (const auto& c : cases) {
        auto* cell = cellAt(*tip, c.item);
        ASSERT_TRUE(cell) << c.item;
        // ICU may put a no-break space before the sign, as the merchant's locale has it.
        std::string top = cell->labelTop().text();
        if (auto space = top.find("\xC2\xA0"); space != std::string::npos) {
            top.erase(space, 2);
        }
        EXPECT_EQ(top, c.top) << c.item;
        EXPECT_EQ(cell->labelBottom().text(), c.bottom) << c.item;
        auto size = cell->bounds().size;
        if (c.item == 4) {
            EXPECT_EQ(size.width, width);
            EXPECT_EQ(size.height, 48);
        } else {
            // No tip and the three rates share one row: four cells with three gaps between them,
            // rounded down to whole points. The custom amount has the full width of a second,
            // lower row.
            EXPECT_EQ(size.width, std::floor((width - spacing * 3) / 4)) << c.item;
            EXPECT_EQ(size.height, 60);
        }
    }
    // Two rows, 60 and 48 high, with one line gap between them.
    EXPECT_EQ(tip->collectionViewHeight(),
              tip->collectionView().collectionViewLayout().minimumLineSpacing() + 60 + 48);
    // With rates on offer nothing is chosen for the customer, so payment stays disabled until a
    // choice is made.
    EXPECT_FALSE(tip->selectedAction());
    EXPECT_FALSE(tip->numPadShown());
    EXPECT_FALSE(tip->buttonPayment().isEnabled());
}

// Rates the merchant settings do not hold as decimals give no rates at all.
TEST_F(TipScreenWindowTest, WithoutUsableRatesTheCustomAmountIsPreselectedWithTheKeypad) {
    // No setting, a whole number among the rates, and a string among them. One unusable entry
    // discards the entire list, including the valid 0.1 beside it.
    for (const Json& rates : {Json(), Json::array({0.1, 1}), Json::array({0.1, "0.2"})}) {
        SCOPED_TRACE(rates.dump());
        auto tip = showTip(rates);
        ASSERT_EQ(tip->tipActions().size(), 2u);
        // Without rates the order is reversed: the custom amount comes first and "no tip" second.
        EXPECT_TRUE(tip->tipActions()[0]->isCustomAmount());
        EXPECT_EQ(tip->selectedAction(), tip->customTipAction());
        EXPECT_TRUE(tip->numPadShown());
        EXPECT_EQ(tip->collectionViewHeight(), 48);
        const double width = tip->collectionView().bounds().width();
        const double spacing =
            tip->collectionView().collectionViewLayout().minimumInteritemSpacing();
        // Three quarters of the width less the gap, and the other cell takes the rest. At a width
        // of 300 and a gap of 10 that is 215 and 75, which with the gap fill 300 again.
        const double custom = std::floor(0.75 * width) - spacing;
        EXPECT_EQ(tip->sizeForItemAtIndexPath(IndexPath::forRow(0, 0)).width, custom);
        EXPECT_EQ(tip->sizeForItemAtIndexPath(IndexPath::forRow(1, 0)).width,
                  width - custom - spacing);
        auto* cell = cellAt(*tip, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->labelTop().text(), price("0"));
        EXPECT_EQ(cell->labelTop().textAlignment(), platform::ui::TextAlignment::Left);
        // The screen has to be gone before the next round logs in and shows another.
        presenter->dismiss(false);
        kit.advance(std::chrono::milliseconds(400));
    }
}

TEST_F(TipScreenWindowTest, HalvesRoundToEvenAtTheCurrencysPlaces) {
    struct Case {
        const char* total;
        const char* rate;
        const char* tip;
    };
    // The exact products are 0.125, 0.135, 1.5 and 0.005. Halves go to the even neighbour, giving
    // 0.12, 0.14 and 0; rounding halves up would give 0.13 and 0.01 for the first and last of
    // these.
    for (const Case& c : {Case{"2.50", "0.05", "0.12"}, Case{"2.70", "0.05", "0.14"},
                          Case{"10.00", "0.15", "1.5"}, Case{"0.10", "0.05", "0"}}) {
        EXPECT_EQ(
            KLVPaymentTipAction::tipAmountFor(*Decimal::parse(c.total), *Decimal::parse(c.rate), 2),
            Decimal::parse(c.tip))
            << c.total << " x " << c.rate;
    }
    // Set before the screen is shown, so the cell's amount comes from 2.50 and the rounding is
    // checked through to the displayed text.
    manager->checkoutRequest()->setTotalAmount(Decimal::parse("2.50"));
    auto tip = showTip(Json::array({0.05}));
    auto* cell = cellAt(*tip, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelBottom().text(), price("0.12"));
}

TEST_F(TipScreenWindowTest, ConfirmingStoresTheTipAndHandsOnTheLastServerButton) {
    RecordingAnalytics analytics;
    auto tip = showTip(Json::array({0.05, 0.1, 0.15}));
    auto* rate = cellAt(*tip, 2);
    ASSERT_TRUE(rate);
    ASSERT_TRUE(kit.click(*rate));
    ASSERT_TRUE(kit.runUntil([&] { return tip->selectedAction() == tip->tipActions()[2]; }));
    kit.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(tip->buttonPayment().isEnabled());
    // The title carries the total with the tip, 10.00 + 1.00, not the tip alone.
    EXPECT_EQ(
        tip->buttonPayment().title(platform::ui::ControlState::Normal),
        formatWithArgument(KLVSharedLocalizedString(std::string("kelvo_tipping_button_active")),
                           price("11.00")));
    ASSERT_TRUE(kit.click(tip->buttonPayment()));
    ASSERT_TRUE(kit.runUntil([&] { return !step->handledButtons.empty(); }));
    // The screen's own payment button is handed on as the server's last button.
    EXPECT_EQ(step->handledButtons.back()->ref(), "pay");
    EXPECT_EQ(storedTip(), Decimal::parse("1.00"));
    EXPECT_EQ(manager->checkoutRequest()->totalAmountIncludingTipSafe(), *Decimal::parse("11"));
    EXPECT_EQ(analytics.lines, std::vector<std::string>{"checkout 14 "}) << "a rate was chosen";
}

TEST_F(TipScreenWindowTest, TypedCustomAmountIsClearedByAnotherChoiceAndRefusedAboveTheLimit) {
    auto tip = showTip(Json::array({0.1}));
    // With one rate the items are no tip, 10% and, at index 2, the custom amount.
    auto* custom = cellAt(*tip, 2);
    ASSERT_TRUE(custom);
    ASSERT_TRUE(kit.click(*custom));
    ASSERT_TRUE(kit.runUntil([&] { return tip->numPadShown(); }));
    kit.advance(std::chrono::milliseconds(400));
    for (int tag : {2, KLVNumPad::kTagDoubleZero}) {
        clickKey(*tip, tag);
    }
    // Keys fill the amount from the smallest unit: 2 is 0.02, and the double zero makes it 2.00.
    EXPECT_EQ(tip->customTipAction()->tipAmount(), Decimal::parse("2.00"));
    EXPECT_EQ(cellAt(*tip, 2)->labelTop().text(), price("2.00"));
    // Two more zeros would pass one million: that key is refused and the cell wobbles.
    for (int tag : {KLVNumPad::kTagDoubleZero, KLVNumPad::kTagDoubleZero}) {
        clickKey(*tip, tag);
    }
    // 2.00 became 200.00 and then 20000.00; the next double zero would make 2000000.00.
    EXPECT_EQ(tip->customTipAction()->tipAmount(), Decimal::parse("20000.00"));
    // Checked before the refused key as well, so that the animation found afterwards must come
    // from the refusal.
    EXPECT_EQ(cellAt(*tip, 2)->layer().animationForKey("transform"), nullptr);
    clickKey(*tip, KLVNumPad::kTagDoubleZero);
    EXPECT_EQ(tip->customTipAction()->tipAmount(), Decimal::parse("20000.00"));
    EXPECT_NE(cellAt(*tip, 2)->layer().animationForKey("transform"), nullptr);

    // The custom amount stays selected but is zero again, and that is not enough to enable
    // payment.
    clickKey(*tip, KLVNumPad::kTagClearAll);
    EXPECT_FALSE(tip->buttonPayment().isEnabled());
    EXPECT_EQ(cellAt(*tip, 2)->labelTop().text(), price("0"));
    // Types an amount anew, so that the choice of 10% below has something to clear.
    clickKey(*tip, 5);
    ASSERT_TRUE(kit.click(*cellAt(*tip, 1)));
    ASSERT_TRUE(kit.runUntil([&] { return !tip->numPadShown(); }));
    EXPECT_FALSE(tip->customTipAction()->tipAmount());
}

// Both look as reviewed, and every text on them, the other amount's prompt included, reads at
// 4.5:1.
TEST_F(TipScreenWindowTest, WithAndWithoutRatesMatchTheirReferences) {
    struct Case {
        Json rates;
        const char* reference;
    };
    for (const auto& c :
         {Case{Json::array({0.05, 0.1, 0.15}), "tip-rates.png"}, Case{Json(), "tip-custom.png"}}) {
        auto tip = showTip(c.rates);
        kit.advance(std::chrono::seconds(1));
        EXPECT_TRUE(platform::ui::test::matchesReference(
            kit.snapshotPNG(), std::string("payment/screens/tests/references/") + c.reference));
        EXPECT_EQ(platform::ui::test::unreadableTexts(container->viewController()->view()),
                  std::vector<std::string>{})
            << c.reference;
        presenter->dismiss(false);
        kit.advance(std::chrono::milliseconds(400));
    }
}

// Pushed over another screen, as the step controller shows it; Back pops it.
TEST_F(TipScreenWindowTest, GoingBackLeavesTheCheckoutWithoutATip) {
    // showTip is not used here because the tip screen must lie on top of another one for there to
    // be a way back.
    logIn(Json{{"tip_rates", Json::array({0.1})}});
    auto first = std::make_shared<KLVPaymentNavigationSubViewController>();
    show(first);
    auto tip = KLVPaymentTipViewController::dialogControllerWithScreen(tipScreen(), step);
    auto* nav = dynamic_cast<KLVPaymentNavigationController*>(container->viewController().get());
    ASSERT_TRUE(nav);
    nav->pushViewController(tip, false);
    kit.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(kit.click(*cellAt(*tip, 1)));
    kit.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(kit.click(tip->buttonPayment()));
    // The tip is stored first, so its absence after going back shows that it was taken off the
    // request and not merely never set.
    ASSERT_TRUE(kit.runUntil([&] { return storedTip().has_value(); }));
    EXPECT_EQ(storedTip(), Decimal::parse("1.00"));

    auto* back = nav->navigationBar().backButton();
    ASSERT_TRUE(back);
    ASSERT_TRUE(kit.click(*back));
    // Waits until the first screen is on top again, as the tip is removed in the course of
    // leaving.
    ASSERT_TRUE(kit.runUntil([&] { return nav->topViewController() == first; }));
    EXPECT_FALSE(storedTip());
}

} // namespace
} // namespace payment::test
