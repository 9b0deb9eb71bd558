/*
 * Appends what a language needs to close a document; only the graphic form, which entered raster
 * mode, sends anything.
 */
#include "printer-extension/SCBEndDocument.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

void SCBEndDocument::appendOnyx(platform::Bytes&) {}

// Leave raster mode.
void SCBEndDocument::appendOnyxGraphic(platform::Bytes& commands) {
    SCBEncoding::append(commands, {SCBControlCodeESC, '*', 'r', 'B'});
}

void SCBEndDocument::appendEscPos(platform::Bytes&) {}
