/*
 * Offers two ways into a form: through its list of sections, and through fixed refs for the
 * text-message payment. Sections are a property of this class, while messages and buttons are
 * looked up with suppString() and buttonForRef(). Those refs are agreed with the back end, so
 * changing one here makes the lookup miss what the back end sends.
 */
#pragma once

#include "payment/model/KLVJSSignupPhoneSpec.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/KLVJSSignupTableSection.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// A form screen: sections of typed fields. It also serves the text-message payment screen,
// whose readers follow a chain section - field - validation and yield none where a link is
// missing.
class KLVJSSignupGenericTableScreen : public SignupScreenSubclass<KLVJSSignupGenericTableScreen> {
public:
    static constexpr const char* kClassName = "KLVJSSignupGenericTableScreen";
    using SectionList = std::vector<std::shared_ptr<KLVJSSignupTableSection>>;

    const TablePtr& jsonDescriptors() const override;

    // The list is a copy, so adding or removing sections takes setSections(). The section records
    // themselves are held by shared pointer.
    SectionList sections() const { return recordArray<KLVJSSignupTableSection>("sections"); }
    void setSections(const SectionList& v) { setRecordArray("sections", v); }
    // The first section whose ref equals `ref` exactly.
    std::shared_ptr<KLVJSSignupTableSection>
    sectionForRef(const std::optional<std::string>& ref) const;

    // The start of the chain: when it finds no section, the phone field, the prompt, the
    // placeholder and the phone spec all come back as none.
    std::shared_ptr<KLVJSSignupTableSection> sectionSMSEntry() const;
    std::shared_ptr<KLVJSSignupTableSectionGenericField> tableSectionFieldEnterPhoneNumber() const;
    std::optional<std::string> messageSMSEntry() const;
    std::optional<std::string> smsEntryTextFieldPlaceholder() const;
    std::shared_ptr<KLVJSSignupPhoneSpec> phoneSpec() const;
    // "" when the back end sent no text.
    std::string messageSMSSent() const { return suppString("text_sent").value_or(""); }
    // A missing text is folded into "" here, whereas messageSMSEntry() keeps it apart as none.
    std::string messageSMSPending() const { return suppString("transaction_pending").value_or(""); }
    // The button is looked up by its ref rather than by position or title, so the back end may
    // reorder or rename buttons freely.
    std::shared_ptr<KLVJSSignupButton> buttonSendSMS() const {
        return buttonForRef(std::string("send_sms_button"));
    }
    std::shared_ptr<KLVJSSignupButton> buttonCheckStatus() const {
        return buttonForRef(std::string("check_sms_status_button"));
    }
    std::shared_ptr<KLVJSSignupButton> buttonCancelCheckout() const {
        return buttonForRef(std::string("cancel_sms_checkout_button"));
    }
    std::optional<std::string> buttonTitleSendSMS() const { return nameOf(buttonSendSMS()); }
    std::optional<std::string> buttonTitleCheckStatus() const {
        return nameOf(buttonCheckStatus());
    }
    std::optional<std::string> buttonTitleCancelCheckout() const {
        return nameOf(buttonCancelCheckout());
    }

private:
    // Two cases give none: the screen lacks the button, or the button has no name. A caller that
    // must tell them apart has to fetch the button itself.
    static std::optional<std::string> nameOf(const std::shared_ptr<KLVJSSignupButton>& button) {
        return button ? button->name() : std::nullopt;
    }
};

} // namespace payment
