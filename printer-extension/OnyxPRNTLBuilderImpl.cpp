/*
 * Picks the raster form for OnyxPRNTL images from the page-mode flag kept by the base class.
 */
#include "printer-extension/OnyxPRNTLBuilderImpl.h"

#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"

void OnyxPRNTLBuilderImpl::appendBitmap(const SCBBitmapConverter& converter, int64_t position,
                                        bool compression) {
    // The flag is read at call time, so beginPageMode must come before an image meant for the
    // page.
    if (pageMode()) {
        SCBBitmap::appendOnyxLine(commandBuffer(), converter, position, compression);
    } else {
        SCBBitmap::appendOnyxPRNTL(commandBuffer(), converter, position, compression);
    }
}
