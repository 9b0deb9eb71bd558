/*
 * Closes what SCBBeginPageMode opened; the graphic and dot-impact forms append nothing, as their
 * opening forms do.
 */
#include "printer-extension/SCBEndPageMode.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

void SCBEndPageMode::appendOnyx(platform::Bytes& commands) {
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeGS, 'P', '7'});
}

void SCBEndPageMode::appendOnyxGraphic(platform::Bytes&) {}

void SCBEndPageMode::appendEscPos(platform::Bytes& commands) {
    // A single form feed is the whole command here.
    commands.push_back(SCBControlCodeFF);
}

void SCBEndPageMode::appendOnyxDotImpact(platform::Bytes&) {}
