#pragma once

#include "payment/model/Value.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

class QRootElement;
class QSection;
class QDialogController;

// One row of a form: the key its value is collected under, the record it was made from, and the
// name of the controller action run when it changes or is tapped.
class QElement : public std::enable_shared_from_this<QElement> {
public:
    using Ptr = std::shared_ptr<QElement>;
    virtual ~QElement() = default;

    const std::optional<std::string>& key() const { return key_; }
    void setKey(std::optional<std::string> key) { key_ = std::move(key); }
    const RecordPtr& object() const { return object_; }
    void setObject(RecordPtr object) { object_ = std::move(object); }
    const std::optional<std::string>& controllerAction() const { return controllerAction_; }
    void setControllerAction(std::optional<std::string> a) { controllerAction_ = std::move(a); }
    bool enabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // Row height in points; none takes the table's.
    std::optional<double> height() const { return height_; }
    void setHeight(std::optional<double> h) { height_ = h; }

    QSection* parentSection() const { return section_; }
    void setParentSection(QSection* section) { section_ = section; }
    // The form the element belongs to: the root of its section.
    QRootElement* root() const;

    // The class name the reuse identifiers are made from.
    virtual std::string className() const { return "QElement"; }
    virtual std::string reuseIdentifier() const { return className(); }
    virtual std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller);
    // A tap on the row: runs the controller action, then deselects the row.
    virtual void selected(platform::ui::TableView& table, QDialogController* controller,
                          platform::ui::IndexPath path);
    // Runs the controller action on the controller, if both are there.
    void handleElementSelected(QDialogController* controller);

    // Writes the element's value under its key; elements without a value write nothing.
    virtual void fetchValueIntoObject(Json&) const {}
    // Takes the element's value from under its key, when it is there.
    virtual void bindToObject(const Json&) {}

protected:
    // The value under the element's key in a dictionary; none without a key or a value.
    const Json* valueForKeyIn(const Json& object) const;

private:
    std::optional<std::string> key_;
    RecordPtr object_;
    std::optional<std::string> controllerAction_;
    bool enabled_ = true;
    bool hidden_ = false;
    std::optional<double> height_;
    QSection* section_ = nullptr;
};

} // namespace payment
