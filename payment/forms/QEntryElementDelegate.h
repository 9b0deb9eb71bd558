#pragma once

#include "platform/ui/TextField.h"

#include <optional>
#include <string>

namespace payment {

class QEntryElement;
class QEntryTableViewCell;

// What a screen may say about typing in an entry. The default answers nothing, so the entry's own
// checks decide.
class QEntryElementDelegate {
public:
    virtual ~QEntryElementDelegate() = default;
    // None leaves the decision to the entry's checks.
    virtual std::optional<bool> QEntryShouldChangeCharactersInRange(platform::ui::TextRange,
                                                                    const std::string&,
                                                                    QEntryElement&,
                                                                    QEntryTableViewCell&) {
        return std::nullopt;
    }
    virtual void QEntryDidEndEditingElement(QEntryElement&, QEntryTableViewCell&) {}
};

} // namespace payment
