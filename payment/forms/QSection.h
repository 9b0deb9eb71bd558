/*
 * Groups elements in order and links them to the form: elements are shared, while the links
 * upward, from element to section and from section to root, are plain pointers that own nothing.
 * QRootElement::addSection sets the link to the root.
 */
#pragma once

#include "payment/forms/QElement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// A group of rows under an optional title.
class QSection {
public:
    using Ptr = std::shared_ptr<QSection>;
    explicit QSection(std::optional<std::string> title = std::nullopt) : title_(std::move(title)) {}
    // Elements point back to their section by address, so a copy would share elements whose parent
    // is still the first section.
    QSection(const QSection&) = delete;
    QSection& operator=(const QSection&) = delete;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
    const std::optional<std::string>& key() const { return key_; }
    void setKey(std::optional<std::string> k) { key_ = std::move(k); }
    const RecordPtr& object() const { return object_; }
    void setObject(RecordPtr o) { object_ = std::move(o); }
    bool hidden() const { return hidden_; }
    // Affects what visibleSections on the root returns; the elements stay in the form's values.
    void setHidden(bool h) { hidden_ = h; }

    const std::vector<QElement::Ptr>& elements() const { return elements_; }
    void addElement(const QElement::Ptr& element);
    // Takes the element at the position out; a position outside the section changes nothing.
    void removeElementAtIndex(size_t index);
    std::vector<QElement::Ptr> visibleElements() const;

    QRootElement* rootElement() const { return root_; }
    void setRootElement(QRootElement* root) { root_ = root; }

private:
    std::optional<std::string> title_;
    std::optional<std::string> key_;
    RecordPtr object_;
    bool hidden_ = false;
    std::vector<QElement::Ptr> elements_;
    QRootElement* root_ = nullptr;
};

} // namespace payment
