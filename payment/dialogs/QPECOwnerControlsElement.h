#pragma once

#include "payment/forms/QElement.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

class KLVJSSignupOwnerScreen;

// The row under the owner list that holds the add button; the button runs the controller
// action named by `addAction`.
class QPECOwnerControlsElement : public QElement {
public:
    static constexpr int kButtonTag = 1634;

    std::string className() const override { return "QPECOwnerControlsElement"; }

    bool addEnabled() const { return addEnabled_; }
    void setAddEnabled(bool e) { addEnabled_ = e; }
    bool deleteEnabled() const { return deleteEnabled_; }
    void setDeleteEnabled(bool e) { deleteEnabled_ = e; }
    const std::optional<std::string>& addAction() const { return addAction_; }
    void setAddAction(std::optional<std::string> a) { addAction_ = std::move(a); }
    const std::optional<std::string>& deleteAction() const { return deleteAction_; }
    void setDeleteAction(std::optional<std::string> a) { deleteAction_ = std::move(a); }
    std::shared_ptr<KLVJSSignupOwnerScreen> ownerScreen() const { return ownerScreen_.lock(); }
    void setOwnerScreen(std::weak_ptr<KLVJSSignupOwnerScreen> s) { ownerScreen_ = std::move(s); }

    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;

    // Lets the form builder make these rows for owner screens.
    static void install();

private:
    bool addEnabled_ = false;
    bool deleteEnabled_ = false;
    std::optional<std::string> addAction_;
    std::optional<std::string> deleteAction_;
    std::weak_ptr<KLVJSSignupOwnerScreen> ownerScreen_;
};

} // namespace payment
