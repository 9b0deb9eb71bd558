/*
 * Builds a form tree from a screen record. rootForScreen picks a builder by the screen's type and
 * casts the record to the class that builder needs. The builders start from groupedRoot, add
 * sections of content, and most finish with addButtonsFromArray, which puts ordinary buttons in
 * sections and the prominent one in the bar. Web content, owner controls and reader pictures come
 * from the shared plugin table, so these must be plugged in before such a form is asked for. A
 * null root means there is nothing to show.
 */
#include "payment/forms/KLVSignupFormBuilder.h"

#include "payment/forms/KLVFormElementPlugins.h"
#include "payment/forms/QBooleanElement.h"
#include "payment/forms/QTextElement.h"
#include "payment/model/KLVJSSignupButton.h"
#include "payment/model/KLVJSSignupGenericTableScreen.h"
#include "payment/model/KLVJSSignupInformationScreen.h"
#include "payment/model/KLVJSSignupOwnerScreen.h"
#include "payment/model/KLVJSSignupPollScreen.h"
#include "payment/model/KLVJSSignupTableSection.h"
#include "payment/model/KLVJSSwitchControl.h"
#include "platform/foundation/Log.h"
#include "platform/ui/MainScreen.h"

#include <map>

namespace payment {

namespace ui = platform::ui;

namespace {

constexpr double kReaderImageHeightPhone = 230;
constexpr double kReaderImageHeightPad = 315;

// The start shared by the screen forms: a grouped root with the screen's titles. Without a
// controller name the root's name is set to none, as for generic tables.
QRootElement::Ptr groupedRoot(const KLVJSSignupScreen& screen,
                              std::optional<std::string> controllerName = std::nullopt) {
    auto root = std::make_shared<QRootElement>();
    root->setGrouped(true);
    root->setTitle(screen.title());
    root->setSubtitle(screen.subtitle());
    root->setControllerName(std::move(controllerName));
    return root;
}

// Reads a switch's starting state from JSON: a boolean as it stands, a number as on unless it is
// 0. A missing value or any other kind, even the string "true", is off.
bool isOn(const Json* value) {
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    return value->is_number() && value->get<double>() != 0;
}

// Gives the one content element of an information screen. A non-empty URL wins and the text is
// then ignored. Null has two meanings, so failed tells them apart: it is set when web content was
// wanted but could not be made, and left alone when the screen simply has neither URL nor text.
QElement::Ptr informationContent(const KLVJSSignupInformationScreen& screen, bool& failed) {
    auto url = screen.url();
    if (url && !url->empty()) {
        auto& make = KLVFormElementPlugins::shared().webElement;
        auto element = make ? make(*url) : nullptr;
        if (!element) {
            platform::log("No web element is available for an information screen");
            failed = true;
            return nullptr;
        }
        element->setControllerAction(std::string("entryElementDidChange:"));
        return element;
    }
    auto text = screen.text();
    if (text && !text->empty())
        return std::make_shared<QTextElement>(text);
    return nullptr;
}

} // namespace

// The type number and the record's class must agree. If they do not, the cast gives null and the
// chosen builder returns null in turn, so a mismatch ends as no form.
QRootElement::Ptr
KLVSignupFormBuilder::rootForScreen(const std::shared_ptr<KLVJSSignupScreen>& screen) {
    if (!screen)
        return nullptr;
    using T = KLVSignupScreenType;
    auto type = screen->type();
    int number = static_cast<int>(type);
    // Types numbered 101 to 110, both ends included, share the plain table with the four named
    // types. This test comes before the switch, so a type in that range never reaches its cases.
    if (type == T::GenericTable || type == T::UploadImage || type == T::ReaderPayment ||
        type == T::AppSelect || (number >= 101 && number <= 110))
        return genericTableElementWith(
            std::dynamic_pointer_cast<KLVJSSignupGenericTableScreen>(screen));
    switch (type) {
    case T::Information:
        return informationElementWithScreen(
            std::dynamic_pointer_cast<KLVJSSignupInformationScreen>(screen));
    case T::Poll:
        return pollingScreenElementWithScreen(
            std::dynamic_pointer_cast<KLVJSSignupPollScreen>(screen));
    case T::Owner:
        return ownerScreenElementWithScreen(
            std::dynamic_pointer_cast<KLVJSSignupOwnerScreen>(screen));
    case T::ReaderDetails:
        return readerDetailsElement(
            std::dynamic_pointer_cast<KLVJSSignupGenericTableScreen>(screen));
    default:
        return nullptr;
    }
}

// Makes one form section per non-null record, in the record's order. The section keeps the
// record's ref as its key and the record itself as its object, so code holding the section can get
// back to its source.
QRootElement::Ptr KLVSignupFormBuilder::genericTableElementWith(
    const std::shared_ptr<KLVJSSignupGenericTableScreen>& screen) {
    if (!screen)
        return nullptr;
    auto root = groupedRoot(*screen);
    for (const auto& record : screen->sections()) {
        if (!record)
            continue;
        auto section = std::make_shared<QSection>(record->title());
        section->setKey(record->ref());
        section->setObject(record);
        // This is a copy, so appending the fieldset below leaves the screen's record unchanged.
        // The fieldset goes last, after the section's ordinary fields.
        auto fields = record->fields();
        if (auto fieldset = record->fieldset())
            fields.push_back(fieldset);
        for (const auto& field : fields)
            section->addElement(createElementField(field));
        root->addSection(section);
    }
    if (!screen->buttons().empty())
        addButtonsFromArray(screen->buttons(), root.get());
    return root;
}

// The generic table with a controller name added afterwards. rootForScreen does not come through
// here, so the name is set only for callers that ask for this form directly.
QRootElement::Ptr KLVSignupFormBuilder::imageUploadScreenElementWithScreen(
    const std::shared_ptr<KLVJSSignupGenericTableScreen>& screen) {
    auto root = genericTableElementWith(screen);
    if (root)
        root->setControllerName(std::string("KLVImageUploadDialogController"));
    return root;
}

// Gathers the screen's pictures into a single element instead of making one element per field.
// Buttons are first split into those tied to a section and free ones. The sections are then walked
// for pictures, each taking the button tied to its section. Only the free buttons are added below
// the element.
QRootElement::Ptr KLVSignupFormBuilder::readerDetailsElement(
    const std::shared_ptr<KLVJSSignupGenericTableScreen>& screen) {
    if (!screen)
        return nullptr;
    std::map<std::string, std::shared_ptr<KLVJSSignupButton>> attached;
    ButtonList freeButtons;
    for (const auto& button : screen->buttons()) {
        auto target = button->attachedTo();
        // Keyed by the target section's ref, so a later button with the same target replaces an
        // earlier one.
        if (target && !target->empty())
            attached[*target] = button;
        else
            freeButtons.push_back(button);
    }
    KLVReaderDetailsImages images;
    for (const auto& section : screen->sections()) {
        auto fields = section ? section->fields() : decltype(section->fields()){};
        // Only a section's last field counts, and it must be an image. A null section was turned
        // into an empty list above, so it is skipped here too.
        if (fields.empty() || !fields.back() || fields.back()->type() != KLVSignupFieldTypeImage)
            continue;
        auto field = std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(fields.back());
        if (!field)
            continue;
        // The first picture found names the whole element; later ones do not change the key.
        if (images.fields.empty())
            images.key = field->id();
        images.fields.push_back(field);
        // The two lists do not run in step. With three pictures and buttons tied to the first and
        // third sections, images.fields has three entries and images.buttons two, so an index in
        // one cannot be used in the other.
        auto button = section->ref() ? attached.find(*section->ref()) : attached.end();
        if (button != attached.end())
            images.buttons.push_back(button->second);
    }
    if (images.fields.empty())
        return nullptr;
    // Set before the plugin is called, so the maker can lay out its pictures to the same height
    // that the element is given afterwards.
    images.height =
        ui::mainScreen().idiom == ui::Idiom::Pad ? kReaderImageHeightPad : kReaderImageHeightPhone;
    auto& make = KLVFormElementPlugins::shared().readerDetailsImageElement;
    auto element = make ? make(images) : nullptr;
    if (!element) {
        platform::log("No reader picture element is available for a reader details screen");
        return nullptr;
    }
    element->setKey(images.key);
    element->setHeight(images.height);
    auto root = groupedRoot(*screen);
    auto section = std::make_shared<QSection>();
    section->addElement(element);
    root->addSection(section);
    addButtonsFromArray(freeButtons, root.get());
    return root;
}

// Stacks up to three parts in order: content, a switch, then buttons. The content and the switch
// may each be absent and the form is still made.
QRootElement::Ptr KLVSignupFormBuilder::informationElementWithScreen(
    const std::shared_ptr<KLVJSSignupInformationScreen>& screen) {
    if (!screen)
        return nullptr;
    auto root = groupedRoot(*screen, std::string("KLVDialogController"));
    bool failed = false;
    if (auto content = informationContent(*screen, failed)) {
        auto section = std::make_shared<QSection>();
        section->addElement(content);
        root->addSection(section);
    }
    // A screen whose web content could not be made is dropped whole, since showing its buttons
    // alone would ask the user to act on something unseen.
    if (failed)
        return nullptr;
    if (auto control = screen->switchControl()) {
        auto toggle =
            std::make_shared<QBooleanElement>(control->text(), isOn(control->defaultValue()));
        toggle->setControllerAction(std::string("handleSwitch:"));
        toggle->setObject(control);
        auto section = std::make_shared<QSection>();
        section->addElement(toggle);
        root->addSection(section);
    }
    addButtonsFromArray(screen->buttons(), root.get());
    return root;
}

// The form has one empty section and no buttons. Unlike the other roots built here, it carries its
// screen as the root's object, which gives the named controller access to the record.
QRootElement::Ptr KLVSignupFormBuilder::pollingScreenElementWithScreen(
    const std::shared_ptr<KLVJSSignupPollScreen>& screen) {
    if (!screen)
        return nullptr;
    auto root = groupedRoot(*screen, std::string("KLVPollDialogController"));
    root->setObject(screen);
    root->addSection(std::make_shared<QSection>());
    return root;
}

// The controls are made before the root, so a missing plugin ends the call with nothing half
// built. The section title stands in a section of its own, with the controls in the next one.
QRootElement::Ptr KLVSignupFormBuilder::ownerScreenElementWithScreen(
    const std::shared_ptr<KLVJSSignupOwnerScreen>& screen) {
    if (!screen)
        return nullptr;
    auto& make = KLVFormElementPlugins::shared().ownerControlsElement;
    auto controls = make ? make(screen) : nullptr;
    if (!controls) {
        platform::log("No owner controls are available for an owner screen");
        return nullptr;
    }
    auto root = groupedRoot(*screen, std::string("KLVOwnerDialogController"));
    root->addSection(std::make_shared<QSection>(screen->sectionTitle()));
    auto controlsSection = std::make_shared<QSection>();
    controlsSection->addElement(controls);
    root->addSection(controlsSection);
    addButtonsFromArray(screen->buttons(), root.get());
    return root;
}

// Returns a bare element, not a section; addButtonsFromArray wraps it. The button record travels
// as the element's object, and a null button gives null.
std::shared_ptr<QPECButtonElement>
KLVSignupFormBuilder::createButtonSection(const std::shared_ptr<KLVJSSignupButton>& button) {
    if (!button)
        return nullptr;
    auto element = std::make_shared<QPECButtonElement>(button->name());
    element->setControllerAction(std::string("handleButton:"));
    element->setKey(button->ref());
    element->setObject(button);
    element->setEnabled(true);
    element->setPrimary(button->primary());
    return element;
}

// Each ordinary button gets its own section, in list order. A prominent button is held back for
// the bar, which has one right-hand place, so if several are prominent the last is used. Null
// entries are skipped.
void KLVSignupFormBuilder::addButtonsFromArray(const ButtonList& buttons, QRootElement* root) {
    if (!root || buttons.empty())
        return;
    std::shared_ptr<KLVJSSignupButton> prominent;
    for (const auto& button : buttons) {
        if (button && button->prominent()) {
            prominent = button;
            continue;
        }
        if (auto element = createButtonSection(button)) {
            auto section = std::make_shared<QSection>();
            section->addElement(element);
            root->addSection(section);
        }
    }
    if (!prominent)
        return;
    auto element = std::make_shared<QButtonElement>(prominent->name());
    element->setControllerAction(std::string("handleButton:"));
    element->setKey(prominent->ref());
    element->setObject(prominent);
    // The bar button starts disabled, unlike the buttons in sections, so other code must enable it
    // before it can be used.
    element->setEnabled(false);
    root->setRightBarButtonElement(element);
}

} // namespace payment
