/*
 * Keeps the elements in order and their pointers back to the section in step with that list.
 */
#include "payment/forms/QSection.h"

namespace payment {

void QSection::addElement(const QElement::Ptr& element) {
    if (!element)
        return;
    element->setParentSection(this);
    elements_.push_back(element);
}

void QSection::removeElementAtIndex(size_t index) {
    if (index >= elements_.size())
        return;
    // Others may still hold the element, so its pointer to this section is cleared before it
    // leaves the list.
    elements_[index]->setParentSection(nullptr);
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<QElement::Ptr> QSection::visibleElements() const {
    std::vector<QElement::Ptr> shown;
    for (const auto& element : elements_)
        if (!element->hidden())
            shown.push_back(element);
    return shown;
}

} // namespace payment
