#pragma once

#include "printer-extension/OnyxPRNTBuilderImpl.h"

// OnyxPRNTL commands. The language is OnyxPRNT's in every command (Onyx encoders, the OnyxPRNT
// logo and black-mark forms, the same page-mode flag); only the raster form of images differs.
class OnyxPRNTLBuilderImpl : public OnyxPRNTBuilderImpl {
public:
    using OnyxPRNTBuilderImpl::appendBitmap;
};
