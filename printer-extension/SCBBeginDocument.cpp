/*
 * Appends the bytes that put a printer into a known state before a document's content, so they
 * belong ahead of other commands in the buffer.
 */
#include "printer-extension/SCBBeginDocument.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

void SCBBeginDocument::appendOnyx(platform::Bytes& commands) {
    SCBEncoding::append(commands, {SCBControlCodeESC, '@'});
}

// Enter raster mode, top margin 0, quality 1.
void SCBBeginDocument::appendOnyxGraphic(platform::Bytes& commands) {
    // The margin and quality are sent as ASCII digits, and a NUL closes each of the two numbers.
    SCBEncoding::append(commands, {SCBControlCodeESC, '*', 'r', 'A', SCBControlCodeESC, '*', 'r',
                                   'P', '0', SCBControlCodeNUL, SCBControlCodeESC, '*', 'r', 'E',
                                   '1', SCBControlCodeNUL});
}

// Initialise, set the motion units to 180 dpi and leave Kanji mode.
void SCBBeginDocument::appendEscPos(platform::Bytes& commands) {
    // 0xB4 is 180, sent once for each of the two motion units.
    SCBEncoding::append(commands, {SCBControlCodeESC, '@', SCBControlCodeGS, 'P', 0xB4, 0xB4,
                                   SCBControlCodeFS, 'C', '1'});
}

// Unlike appendEscPos, this form sends no motion units.
void SCBBeginDocument::appendEscPosMobile(platform::Bytes& commands) {
    SCBEncoding::append(commands, {SCBControlCodeESC, '@', SCBControlCodeFS, 'C', '1'});
}
