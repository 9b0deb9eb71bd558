#pragma once

#include "printer-extension/SCBLanguageBuilder.h"

// OnyxLine commands: the Onyx form of every encoder.
class OnyxLineBuilderImpl : public SCBLanguageBuilder<OnyxLineBuilderImpl> {};
