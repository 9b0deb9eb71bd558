#include "printer-extension/SCBCutPaper.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

#include <string_view>

namespace {
constexpr std::array<uint8_t, 4> kOnyxCuts = {'0', '1', '2', '3'};
constexpr std::array<uint8_t, 4> kEscPosCuts = {'0', '1', 'A', 'B'};
// The raster language's page-end codes, as decimal text.
constexpr std::array<std::string_view, 4> kPageEndCodes = {"8", "12", "9", "13"};

// ESC '*' 'r' command, then the page-end code and NUL.
void appendRasterSetting(platform::Bytes& commands, uint8_t command, std::string_view code) {
    SCBEncoding::append(commands, {SCBControlCodeESC, '*', 'r', command});
    commands.insert(commands.end(), code.begin(), code.end());
    commands.push_back(SCBControlCodeNUL);
}
} // namespace

void SCBCutPaper::appendOnyx(platform::Bytes& commands, int64_t action) {
    SCBEncoding::append(commands, {SCBControlCodeLF, SCBControlCodeESC, 'd',
                                   SCBEncoding::lookUp(kOnyxCuts, action)});
}

// Set the page end for the action, print the page, and set the same code as the page end of
// the following pages; an unknown action only prints the page.
void SCBCutPaper::appendOnyxGraphic(platform::Bytes& commands, int64_t action) {
    const bool known = action >= 0 && action < static_cast<int64_t>(kPageEndCodes.size());
    if (known) {
        appendRasterSetting(commands, 'e', kPageEndCodes[static_cast<size_t>(action)]);
    }
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeFF, SCBControlCodeEM});
    if (known) {
        appendRasterSetting(commands, 'F', kPageEndCodes[static_cast<size_t>(action)]);
    }
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeFF, SCBControlCodeNUL});
}

void SCBCutPaper::appendEscPos(platform::Bytes& commands, int64_t action) {
    SCBEncoding::append(commands, {SCBControlCodeLF, SCBControlCodeGS, 'V',
                                   SCBEncoding::lookUp(kEscPosCuts, action), SCBControlCodeNUL});
}

// The portable form: the feeding actions add three line feeds before the paper is released.
void SCBCutPaper::appendEscPosMobile(platform::Bytes& commands, int64_t action) {
    commands.push_back(SCBControlCodeLF);
    if (action == SCBCutPaperActionFullCutWithFeed ||
        action == SCBCutPaperActionPartialCutWithFeed) {
        SCBEncoding::append(commands, {SCBControlCodeLF, SCBControlCodeLF, SCBControlCodeLF});
    }
    SCBEncoding::append(commands, {SCBControlCodeESC, 'z', SCBControlCodeESC, 'y'});
}
