#pragma once

#include "payment/forms/QEntryElement.h"

namespace payment {

// A text entry for longer texts: the same checks and value, a taller row.
class QMultilineElement : public QEntryElement {
public:
    QMultilineElement(std::optional<std::string> title, std::optional<std::string> value,
                      std::optional<std::string> placeholder)
        : QEntryElement(std::move(title), std::move(value), std::move(placeholder)) {
        setHeight(88);
    }
    std::string className() const override { return "QMultilineElement"; }
};

} // namespace payment
