#pragma once

#include "printer-extension/OnyxPRNTBuilderImpl.h"

// OnyxPRNTL commands. The language is OnyxPRNT's in every command (Onyx encoders, the OnyxPRNT
// logo and black-mark forms, the same page-mode flag); only the raster form of images differs:
// bands are packed where that makes them shorter.
class OnyxPRNTLBuilderImpl : public OnyxPRNTBuilderImpl {
public:
    using OnyxPRNTBuilderImpl::appendBitmap;

    void appendBitmap(const SCBBitmapConverter& converter, int64_t position,
                      bool compression) override;
};
