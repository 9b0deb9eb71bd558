#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

enum SCBCutPaperAction : int64_t {
    SCBCutPaperActionFullCut = 0,
    SCBCutPaperActionPartialCut = 1,
    SCBCutPaperActionFullCutWithFeed = 2,
    SCBCutPaperActionPartialCutWithFeed = 3,
};

// Cuts the paper, with or without feeding it to the cut position first.
class SCBCutPaper {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t action);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t action);
    static void appendEscPos(platform::Bytes& commands, int64_t action);
    static void appendEscPosMobile(platform::Bytes& commands, int64_t action);
};
