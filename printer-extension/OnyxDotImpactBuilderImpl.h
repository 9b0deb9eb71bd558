#pragma once

#include "printer-extension/SCBLanguageBuilder.h"

// OnyxDotImpact commands: the Onyx encoders, with the dot-impact forms of fonts, code
// pages, spacing, magnification and tabs; no page mode.
class OnyxDotImpactBuilderImpl : public SCBLanguageBuilder<OnyxDotImpactBuilderImpl> {};
