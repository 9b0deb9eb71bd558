/*
 * Declares a screen that acts as data source and delegate of its own table, so the table asks this
 * one object for the row count, the cells, the heights and the handling of a click. The server's
 * screen object comes in through the factory, and the buttons to offer sit in one array. The step
 * controller is only observed, while the screen object, the buttons and the views are held by
 * shared ownership.
 */
#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment {

// A forward declaration is enough because the header only stores and copies a pointer; code that
// calls the manager needs its full definition.
class ZUDResourceManager;

// The ways of paying the back end offers: one large row per server button, 10-point gaps
// between them; a click on an enabled option hands its button to the step controller.
class KLVPaymentOptionsVC : public KLVPaymentNavigationSubViewController,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate {
public:
    static constexpr double spacerHeight = 10;
    static constexpr double phoneRowHeight = 69;
    static constexpr double padRowHeight = 92;

    static std::shared_ptr<KLVPaymentOptionsVC>
    dialogControllerWithScreen(std::shared_ptr<KLVJSSignupScreen> screen,
                               std::weak_ptr<KLVCheckoutStepController> stepController);

    // Hands out shared ownership, so a caller may keep the screen object after this controller is
    // gone.
    std::shared_ptr<KLVJSSignupScreen> currentScreen() const { return screen_; }
    // The image cache the icons come from; the process's own unless set before the view loads.
    void setResourceManager(ZUDResourceManager* manager) { resourceManager_ = manager; }
    platform::ui::TableView& tableView();
    platform::ui::Label& subTitleLabel();
    std::shared_ptr<KLVJSSignupButton> gridButtonAtIndex(size_t index) const;
    void buttonTap(const std::shared_ptr<KLVJSSignupButton>& button);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    long tableViewNumberOfRowsInSection(platform::ui::TableView& table, long section) override;
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                   platform::ui::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          platform::ui::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                            platform::ui::IndexPath path) override;

private:
    void setupButtons();
    void setupCell(platform::ui::TableViewCell& cell, platform::ui::IndexPath path);
    void setupIcon(platform::ui::TableViewCell& cell, const KLVJSSignupButton& option,
                   platform::ui::IndexPath path);

    std::shared_ptr<KLVJSSignupScreen> screen_;
    // Weak, so this screen does not keep the step controller alive; lock it and check the result
    // before each use.
    std::weak_ptr<KLVCheckoutStepController> stepController_;
    // Not owned: a manager passed to setResourceManager must outlive its use here.
    ZUDResourceManager* resourceManager_ = nullptr;
    std::vector<std::shared_ptr<KLVJSSignupButton>> gridButtonArray_;
    std::shared_ptr<platform::ui::Label> subTitle_;
    std::shared_ptr<platform::ui::TableView> table_;
};

} // namespace payment
