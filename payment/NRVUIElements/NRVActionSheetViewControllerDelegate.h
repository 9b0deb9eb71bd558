#pragma once

namespace payment {

class NRVActionSheetViewController;

// Hears when an action sheet hides.
class NRVActionSheetViewControllerDelegate {
public:
    virtual ~NRVActionSheetViewControllerDelegate() = default;
    // Inside the hide animation: changes made here animate with it.
    virtual void actionSheetViewControllerWillHide(NRVActionSheetViewController&) {}
    // The animation is over; the sheet is still attached to its parent.
    virtual void actionSheetViewControllerDidHide(NRVActionSheetViewController&) {}
};

} // namespace payment
