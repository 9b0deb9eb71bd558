#pragma once

#include "payment/forms/QEntryTableViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

class KLVCreditCardElement;
class ZUDResourceManager;

// The row of a card element: a text field and a caption per member key, and the card brand
// beside the number. The cell is the delegate of its fields; Return and the focus moves stay
// among the card's members, and what a field holds when it is left goes into the element's
// `dataDict`.
class KLVCreditCardCell : public QEntryTableViewCell {
public:
    KLVCreditCardCell(std::string reuseIdentifier, const std::vector<std::string>& memberKeys);

    void prepareForElement(std::shared_ptr<QEntryElement> element, platform::ui::TableView* table,
                           QDialogController* controller) override;

    std::shared_ptr<KLVCreditCardElement> cardElement() const { return card_.lock(); }
    const std::map<std::string, std::shared_ptr<platform::ui::TextField>>&
    textFieldsForEntryElementKeys() const {
        return fields_;
    }
    const std::map<std::string, std::shared_ptr<platform::ui::Label>>&
    labelsForEntryElementKeys() const {
        return labels_;
    }
    platform::ui::ImageView& ccNumberImageView() { return *brand_; }
    // The field being worked on: the last one prepared, begun or left.
    platform::ui::TextField* currentCardTextField() const { return current_; }

    // Null for a member without a key or with a key the cell has no field for.
    platform::ui::TextField* textFieldForElement(const QElement& member) const;
    QElement::Ptr elementForTextField(const platform::ui::TextField& field) const;
    std::optional<size_t> indexOfCurrentElement() const;
    // Focus stays among the card's members; members without a field are passed over.
    QElement::Ptr findNextElementToFocusOn() const;
    QElement::Ptr findPreviousElementToFocusOn() const;
    // 1 next, anything below previous. The field of the member found takes the focus 50 ms
    // later; false when there is none.
    bool selectElementForDirection(int direction);

    // Shows the brand of the first accessory of the member's field that matches `text`, or none.
    // An accessory known only by address is downloaded; its picture is shown when it arrives
    // while the member still holds `text`, and kept on the accessory for the next match.
    void updateImageView(platform::ui::ImageView& view, const QEntryElement& member,
                         const std::string& text);
    // Where brand pictures are downloaded through; null restores the package's shared cache.
    static void setBrandImageSource(ZUDResourceManager* source);

    void memberDidBeginEditing(platform::ui::TextField& field);
    bool memberShouldChangeCharacters(platform::ui::TextField& field, platform::ui::TextRange range,
                                      const std::string& replacement);
    void memberDidEndEditing(platform::ui::TextField& field);
    bool memberShouldReturn(platform::ui::TextField& field);
    bool memberShouldClear(platform::ui::TextField& field);

protected:
    // Alignment and what else one kind of card row gives a member's field after it is filled.
    virtual void prepareMember(const QEntryElement& member, platform::ui::TextField& field);
    // The brand shown when the row is filled.
    virtual void prepareBrandImage(const QEntryElement& member, const std::string& text);
    // Called once every member is filled.
    virtual void didPrepareMembers() {}
    virtual bool refusesTyping(const std::string&) const { return false; }
    virtual bool storesOnEndEditing(const std::string&) const { return true; }
    // Texts of the alert for a refused keystroke: title "Error", button "Okay".
    virtual std::string alertText(const std::string& key) const;

    // The field's frame, with its caption 20 pt high directly above it, inset 5 on both sides.
    void placeField(const std::string& key, const platform::ui::Rect& frame);
    platform::ui::TextField* fieldForKey(const std::string& key) const;
    platform::ui::Label* labelForKey(const std::string& key) const;
    // The member key a field of this cell is for.
    std::string keyForField(const platform::ui::TextField& field) const;
    // The device kind of the window showing the cell (else of the main screen).
    bool onTablet() const;

private:
    class MemberFieldDelegate;
    std::shared_ptr<QEntryElement> memberOf(const platform::ui::TextField& field) const;
    void makeCurrent(platform::ui::TextField& field);
    void scrollIntoView(const std::weak_ptr<platform::ui::View>& field);
    QElement::Ptr neighbour(int step) const;

    std::weak_ptr<KLVCreditCardElement> card_;
    std::weak_ptr<platform::ui::View> table_;
    std::map<std::string, std::shared_ptr<platform::ui::TextField>> fields_;
    std::map<std::string, std::shared_ptr<platform::ui::Label>> labels_;
    std::shared_ptr<platform::ui::ImageView> brand_;
    std::shared_ptr<MemberFieldDelegate> fieldDelegate_;
    platform::ui::TextField* current_ = nullptr;
};

} // namespace payment
