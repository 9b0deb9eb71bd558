/*
 * Gives the base cell the keys of its four card fields and places them at fixed heights in two
 * lines, with widths taken from the row. The number line shares its width with the brand image,
 * and the expiry fields share one caption.
 */
#include "payment/dialogs/KLVPaymentCreditCardCell.h"

#include "payment/dialogs/KLVPaymentCreditCardElement.h"

#include <algorithm>

namespace payment {

namespace ui = platform::ui;

KLVPaymentCreditCardCell::KLVPaymentCreditCardCell(std::string reuseIdentifier)
    : KLVCreditCardCell(std::move(reuseIdentifier),
                        {kKLVPaymentCreditCardElementDictKeyNumber,
                         kKLVPaymentCreditCardElementDictKeyExpirationMonth,
                         kKLVPaymentCreditCardElementDictKeyExpirationYear,
                         kKLVPaymentCreditCardElementDictKeyCVV}) {}

void KLVPaymentCreditCardCell::layoutSubviews() {
    // Calls the table cell's layout directly, past KLVCreditCardCell, as the frames are all set
    // below.
    ui::TableViewCell::layoutSubviews();
    ui::Rect b = contentView().bounds();
    if (onTablet()) {
        // A width of 768 is cut by 184 on each side to 400; a row narrower than 400 would give a
        // negative inset and stays as it is.
        b = b.insetBy(std::max(0.0, (b.width() - maximumTabletWidth) / 2), 0);
    }
    b = b.insetBy(20, 20);
    double x = b.x(), w = b.width();
    // The rows sit at fixed heights in the 120 pt row, not below the inset.
    placeField(kKLVPaymentCreditCardElementDictKeyNumber, {x, 25, w - 50, 30});
    ccNumberImageView().setFrame({x + w - 45, 25, 45, 30});
    placeField(kKLVPaymentCreditCardElementDictKeyExpirationMonth, {x, 80, 50, 30});
    placeField(kKLVPaymentCreditCardElementDictKeyExpirationYear, {x + 60, 80, 50, 30});
    // Ends 50 short of the right edge, in line with the end of the number field.
    placeField(kKLVPaymentCreditCardElementDictKeyCVV, {x + w - 150, 80, 100, 30});
    // One caption heads both expiry fields.
    auto* month = labelForKey(kKLVPaymentCreditCardElementDictKeyExpirationMonth);
    ui::Rect caption = month->frame();
    // 110 covers the month field, the gap and the year field: 50 + 10 + 50.
    month->setFrame({caption.x(), caption.y(), 110, caption.height()});
}

} // namespace payment
