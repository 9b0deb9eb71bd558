/*
 * Lets a table row edit a payment card as several members at once, although its base cell is built
 * around one current text field. The constructor makes a field and a caption for each key;
 * prepareForElement then ties the row to a card and runs the base preparation once per member that
 * has a field. After that, the fields' events arrive through one shared delegate, and the handlers
 * first make the calling field current, because the focus moves and the base class work from it.
 * Accepted typing in the "number" member also picks the brand picture, which may come from an
 * asynchronous download. Card and table are held weakly, so lookups give null once they are gone.
 */
#include "payment/dialogs/KLVCreditCardCell.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/dialogs/KLVCreditCardElement.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace payment {

namespace ui = platform::ui;

namespace {

// Shared by all cells and not owned: whoever sets it must keep the source alive until it is
// replaced or set back to null.
ZUDResourceManager* brandImageSource = nullptr;

ZUDResourceManager& brandImages() {
    return brandImageSource ? *brandImageSource : ZUDResourceManager::sharedInstance();
}

// Null when the member carries no object or one of another type; callers must check before using
// the record.
std::shared_ptr<KLVJSSignupTableSectionGenericField> fieldOf(const QElement& member) {
    return std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(member.object());
}

} // namespace

// Hands each field's calls to the cell, which works on whichever field called.
class KLVCreditCardCell::MemberFieldDelegate : public ui::TextFieldDelegate {
public:
    explicit MemberFieldDelegate(KLVCreditCardCell& cell) : cell_(cell) {}
    void textFieldDidBeginEditing(ui::TextField& f) override { cell_.memberDidBeginEditing(f); }
    bool textFieldShouldChangeCharactersInRange(ui::TextField& f, ui::TextRange range,
                                                const std::string& replacement) override {
        return cell_.memberShouldChangeCharacters(f, range, replacement);
    }
    void textFieldDidEndEditing(ui::TextField& f) override { cell_.memberDidEndEditing(f); }
    bool textFieldShouldReturn(ui::TextField& f) override { return cell_.memberShouldReturn(f); }
    bool textFieldShouldClear(ui::TextField& f) override { return cell_.memberShouldClear(f); }

private:
    // A plain reference, so the delegate must not be called after its cell is gone.
    KLVCreditCardCell& cell_;
};

void KLVCreditCardCell::setBrandImageSource(ZUDResourceManager* source) {
    brandImageSource = source;
}

KLVCreditCardCell::KLVCreditCardCell(std::string reuseIdentifier,
                                     const std::vector<std::string>& memberKeys)
    : QEntryTableViewCell(std::move(reuseIdentifier)), brand_(ui::make<ui::ImageView>()),
      fieldDelegate_(std::make_shared<MemberFieldDelegate>(*this)) {
    // The single field and title of a plain entry row give way to one field per member.
    textField().removeFromSuperview();
    titleLabel().removeFromSuperview();
    // These keys settle what the row can show: a card member whose key is not among them gets no
    // field and is skipped both in preparation and in focus moves.
    for (const auto& key : memberKeys) {
        auto field = ui::make<ui::TextField>();
        field->setBackgroundColor(ui::Color::whiteColor());
        field->layer().setCornerRadius(3.0);
        field->setDelegate(fieldDelegate_);
        contentView().addSubview(field);
        fields_[key] = field;
        auto label = ui::make<ui::Label>();
        label->setTextColor(colorForStyle(18).value_or(ui::Color::black()));
        label->setBackgroundColor(ui::Color::clear());
        label->setFont(KelvoFont::kelvoBoldFontOfSize(12));
        contentView().addSubview(label);
        labels_[key] = label;
    }
    brand_->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView().addSubview(brand_);
    contentView().setBackgroundColor(colorForStyle(3).value_or(ui::Color::white(0.9)));
}

ui::TextField* KLVCreditCardCell::fieldForKey(const std::string& key) const {
    auto found = fields_.find(key);
    return found == fields_.end() ? nullptr : found->second.get();
}

ui::Label* KLVCreditCardCell::labelForKey(const std::string& key) const {
    auto found = labels_.find(key);
    return found == labels_.end() ? nullptr : found->second.get();
}

// Fields are told apart by address, not by content. A field that is not this cell's gives an empty
// key.
std::string KLVCreditCardCell::keyForField(const ui::TextField& field) const {
    for (const auto& [key, shown] : fields_) {
        if (shown.get() == &field) {
            return key;
        }
    }
    return {};
}

ui::TextField* KLVCreditCardCell::textFieldForElement(const QElement& member) const {
    return member.key() ? fieldForKey(*member.key()) : nullptr;
}

QElement::Ptr KLVCreditCardCell::elementForTextField(const ui::TextField& field) const {
    auto card = card_.lock();
    if (!card || !card->entryElements()) {
        return nullptr;
    }
    const auto& members = *card->entryElements();
    // Searched from the back: if two members share a key they share one field, and the later one,
    // which prepareForElement also fills last, is taken as its owner.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (textFieldForElement(**it) == &field) {
            return *it;
        }
    }
    return nullptr;
}

std::shared_ptr<QEntryElement> KLVCreditCardCell::memberOf(const ui::TextField& field) const {
    return std::dynamic_pointer_cast<QEntryElement>(elementForTextField(field));
}

std::optional<size_t> KLVCreditCardCell::indexOfCurrentElement() const {
    auto card = card_.lock();
    auto member = current_ ? elementForTextField(*current_) : nullptr;
    if (!card || !member) {
        return std::nullopt;
    }
    // The list is present and contains the member here, because elementForTextField has just found
    // it there; the search therefore never yields the end position.
    const auto& members = *card->entryElements();
    auto found = std::find(members.begin(), members.end(), member);
    return static_cast<size_t>(found - members.begin());
}

// Walks from the current member in steps of 1 or -1 until it meets a member with a field; a step
// of 0 would not advance. With four members, the current one at index 1 and no field for index 2,
// a step of 1 returns index 3. There is no wrapping round.
QElement::Ptr KLVCreditCardCell::neighbour(int step) const {
    auto index = indexOfCurrentElement();
    if (!index) {
        return nullptr;
    }
    const auto& members = *cardElement()->entryElements();
    // The index is signed so that stepping back from 0 gives -1 and ends the loop; an unsigned one
    // would wrap to a huge value.
    for (long i = static_cast<long>(*index) + step; i >= 0 && i < static_cast<long>(members.size());
         i += step) {
        if (textFieldForElement(*members[static_cast<size_t>(i)])) {
            return members[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

QElement::Ptr KLVCreditCardCell::findNextElementToFocusOn() const {
    return neighbour(1);
}

QElement::Ptr KLVCreditCardCell::findPreviousElementToFocusOn() const {
    return neighbour(-1);
}

// A direction of 0 also means previous. True says only that a target was found, as the focus
// itself moves later.
bool KLVCreditCardCell::selectElementForDirection(int direction) {
    auto member = direction >= 1 ? findNextElementToFocusOn() : findPreviousElementToFocusOn();
    auto* field = member ? textFieldForElement(*member) : nullptr;
    if (!field) {
        return false;
    }
    // Held weakly, since the row can be destroyed during the delay; the focus move is then
    // dropped.
    std::weak_ptr<ui::View> weak = field->weak_from_this();
    platform::mainQueue().after(platform::milliseconds(50), [weak] {
        if (auto next = weak.lock()) {
            next->becomeFirstResponder();
        }
    });
    return true;
}

// An element that is not a card leaves the cell as it was. Otherwise the current field ends up
// being that of the last member prepared, until an event makes another one current.
void KLVCreditCardCell::prepareForElement(std::shared_ptr<QEntryElement> element,
                                          ui::TableView* table, QDialogController* controller) {
    auto card = std::dynamic_pointer_cast<KLVCreditCardElement>(element);
    if (!card) {
        return;
    }
    card_ = card;
    table_ = table ? table->weak_from_this() : std::weak_ptr<ui::View>();
    // Must come before the loop, which dereferences the member list without a check.
    card->createEntryElementsIfNeeded();
    for (const auto& member : *card->entryElements()) {
        auto entry = std::dynamic_pointer_cast<QEntryElement>(member);
        auto* field = textFieldForElement(*member);
        if (!entry || !field) {
            continue;
        }
        auto shared = std::static_pointer_cast<ui::TextField>(field->shared_from_this());
        // Set before the base preparation, so that the base class works on this member's field and
        // not on the previous one's.
        current_ = field;
        setCurrentTextField(shared);
        entry->setControllerAction(std::nullopt);
        QEntryTableViewCell::prepareForElement(entry, table, controller);
        // Without a delegate on the card, the member keeps its own.
        if (auto delegate = card->delegate()) {
            entry->setDelegate(delegate);
        }
        // Set again after the base preparation, so that the field's events reach this cell
        // whatever delegate that step left behind.
        field->setDelegate(fieldDelegate_);
        // Reads the field's text, so it has to follow the base preparation.
        if (entry->key() == std::string("number")) {
            prepareBrandImage(*entry, field->text());
        }
        prepareMember(*entry, *field);
        labelForKey(*entry->key())->setText(entry->title().value_or(""));
    }
    if (textLabel()) {
        textLabel()->setText("");
    }
    if (detailTextLabel()) {
        detailTextLabel()->setText("");
    }
    didPrepareMembers();
    setNeedsLayout();
}

void KLVCreditCardCell::prepareMember(const QEntryElement& member, ui::TextField& field) {
    field.setTextAlignment(member.key() == std::string("number") ? ui::TextAlignment::Left
                                                                 : ui::TextAlignment::Center);
}

void KLVCreditCardCell::prepareBrandImage(const QEntryElement& member, const std::string& text) {
    updateImageView(*brand_, member, text);
}

// Tells both this class and the base class which field is being worked on. If no member belongs to
// the field, for instance because the card is gone, the base class keeps its earlier entry
// element.
void KLVCreditCardCell::makeCurrent(ui::TextField& field) {
    current_ = &field;
    setCurrentTextField(std::static_pointer_cast<ui::TextField>(field.shared_from_this()));
    if (auto member = memberOf(field)) {
        setCurrentEntryElement(member);
    }
}

void KLVCreditCardCell::memberDidBeginEditing(ui::TextField& field) {
    makeCurrent(field);
    // Only a default return key is replaced, so a key type set elsewhere stays. The last member
    // with a field gets Done, matching memberShouldReturn, which then gives up the focus.
    if (field.returnKeyType() == ui::ReturnKeyType::Default) {
        field.setReturnKeyType(findNextElementToFocusOn() ? ui::ReturnKeyType::Next
                                                          : ui::ReturnKeyType::Done);
    }
    std::weak_ptr<ui::View> weak = field.weak_from_this();
    // The weak reference to the cell is checked before the captured this is used, as the cell may
    // be gone when the delayed call runs.
    platform::mainQueue().after(platform::milliseconds(2), [this, weak, cell = weak_from_this()] {
        if (cell.lock()) {
            scrollIntoView(weak);
        }
    });
}

// Brings the field, with 20 pt of room above and below, into the table's visible part.
void KLVCreditCardCell::scrollIntoView(const std::weak_ptr<ui::View>& weakField) {
    auto table = std::dynamic_pointer_cast<ui::TableView>(table_.lock());
    auto field = weakField.lock();
    if (!table || !field) {
        return;
    }
    // Worked in the table's content coordinates. A field at y 500, 40 high, becomes the span 480
    // to 560. With 400 visible and an offset of 0, the lower edge is out of view and the offset
    // becomes 160; with an offset of 600, the upper edge is, and it becomes 480. A span already in
    // view leaves the offset unchanged.
    ui::Rect wanted = field->convert(field->bounds(), table.get()).insetBy(0, -20);
    ui::Point offset = table->contentOffset();
    double visible = table->bounds().height();
    if (wanted.y() < offset.y) {
        offset.y = wanted.y();
    } else if (wanted.maxY() > offset.y + visible) {
        offset.y = wanted.maxY() - visible;
    }
    table->setContentOffset(offset);
}

bool KLVCreditCardCell::memberShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                                     const std::string& replacement) {
    makeCurrent(field);
    if (refusesTyping(keyForField(field))) {
        return false;
    }
    auto member = memberOf(field);
    if (!member) {
        return true;
    }
    std::string key = member->key().value_or("");
    // The field still holds the old text at this point, so the brand has to be matched against the
    // text as it will be: typing 1 after 411 looks up 4111.
    std::string after = textAfterChange(field.text(), range, replacement);
    if (textFieldShouldChangeCharactersInRange(field, range, replacement)) {
        if (key == "number") {
            updateImageView(*brand_, *member, after);
        }
        return true;
    }
    // A refused keystroke raises an alert only if the field's record supplies a message; otherwise
    // it is dropped silently.
    auto record = fieldOf(*member);
    auto message = record ? record->validation()->errorMessageDuringEntry() : std::nullopt;
    if (message && !message->empty()) {
        ui::AlertView::create(alertText("Error"), *message, {}, alertText("Okay"))->show();
    }
    return false;
}

std::string KLVCreditCardCell::alertText(const std::string& key) const {
    return KLVSharedLocalizedString(key);
}

void KLVCreditCardCell::memberDidEndEditing(ui::TextField& field) {
    makeCurrent(field);
    auto member = memberOf(field);
    auto card = card_.lock();
    if (!member || !card) {
        return;
    }
    // Stored before the base class handles the end of editing, so whatever that sets off finds the
    // card up to date.
    if (member->key() && storesOnEndEditing(*member->key())) {
        card->setDataValue(*member->key(), field.text());
    }
    textFieldDidEndEditing(field);
}

bool KLVCreditCardCell::memberShouldReturn(ui::TextField& field) {
    makeCurrent(field);
    // Return never reaches the field as input: it moves the focus on, or gives it up after the
    // last member with a field.
    if (!selectElementForDirection(1)) {
        field.resignFirstResponder();
    }
    return false;
}

// Clearing changes no characters through the typing check, so the brand follows here.
bool KLVCreditCardCell::memberShouldClear(ui::TextField& field) {
    makeCurrent(field);
    auto member = memberOf(field);
    if (member && member->key() == std::string("number")) {
        // The field still holds its old text during this call, hence the explicit empty string.
        updateImageView(*brand_, *member, "");
    }
    return true;
}

void KLVCreditCardCell::updateImageView(ui::ImageView& view, const QEntryElement& member,
                                        const std::string& text) {
    auto record = fieldOf(member);
    auto accessory = record ? record->accessoryMatchingString(text) : nullptr;
    if (!accessory) {
        view.setImage(nullptr);
        return;
    }
    if (auto image = accessory->image()) {
        view.setImage(image);
        return;
    }
    // Another brand's picture must not stay beside this number while this one loads.
    view.setImage(nullptr);
    auto address = accessory->imageURLString();
    if (!address || address->empty()) {
        return;
    }
    // The download may outlast the view, the member and the accessory, so the callback holds none
    // of them alive.
    std::weak_ptr<ui::View> weakView = view.weak_from_this();
    std::weak_ptr<const QElement> weakMember = member.weak_from_this();
    std::weak_ptr<KLVJSSignupFieldAccessory> weakAccessory = accessory;
    brandImages().loadImageForURLString(
        *address, true, [weakView, weakMember, weakAccessory, text](ui::Image::Ptr image) {
            // A failed download shows nothing; the next matching keystroke asks again.
            if (!image) {
                return;
            }
            // Kept even when the text has moved on, so that a later match takes the picture from
            // the accessory without loading it again.
            if (auto kept = weakAccessory.lock()) {
                kept->setImage(image);
            }
            auto shown = std::dynamic_pointer_cast<ui::ImageView>(weakView.lock());
            auto entry = std::dynamic_pointer_cast<const QEntryElement>(weakMember.lock());
            // Guards against late answers: if the picture was asked for at 4 and the member now
            // holds 51, it is not shown beside the new number.
            if (shown && entry && entry->textValue().value_or("") == text) {
                shown->setImage(image);
            }
        });
}

void KLVCreditCardCell::placeField(const std::string& key, const ui::Rect& frame) {
    if (auto* field = fieldForKey(key)) {
        field->setFrame(frame);
    }
    // A frame at (10, 40), 100 wide, puts the caption at (15, 20), 90 wide and ending at the
    // field's top edge. Layouts must therefore leave 20 pt free above each field.
    if (auto* label = labelForKey(key)) {
        label->setFrame({frame.x() + 5, frame.y() - 20, frame.width() - 10, 20});
    }
}

// Before the row is in a window the main screen decides, so the answer can change once it is
// shown.
bool KLVCreditCardCell::onTablet() const {
    auto* shown = window();
    return (shown ? shown->profile().idiom : ui::mainScreen().idiom) == ui::Idiom::Pad;
}

} // namespace payment
