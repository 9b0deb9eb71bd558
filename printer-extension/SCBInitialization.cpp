#include "printer-extension/SCBInitialization.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

void SCBInitialization::appendOnyx(platform::Bytes& commands, uint64_t) {
    SCBEncoding::append(commands, {SCBControlCodeESC, '@'});
}

void SCBInitialization::appendOnyxGraphic(platform::Bytes&, uint64_t) {}

// ESC/POS printers come up in Kanji mode on some models; FS 'C' '1' leaves it.
void SCBInitialization::appendEscPos(platform::Bytes& commands, uint64_t) {
    SCBEncoding::append(commands, {SCBControlCodeESC, '@', SCBControlCodeFS, 'C', '1'});
}

void SCBInitialization::appendEscPosMobile(platform::Bytes& commands, uint64_t type) {
    appendOnyx(commands, type);
}
